/*
 * Sets up the shared list page with the Files template, its list box, and the files key and value.
 */
#include "switcher/settings/CPageFiles.h"

#include "switcher/app/ProfileStore.h"
#include "switcher/res/resource.h"

BEGIN_MESSAGE_MAP(CPageFiles, CListPage)
ON_LBN_SELCHANGE(IDC_FILE_LIST, OnSelChangeFiles)
END_MESSAGE_MAP()

CPageFiles::CPageFiles() : CListPage(IDD_PAGE_FILES, IDC_FILE_LIST, kFilesKey, kFilesArray) {}

CPageFiles::~CPageFiles() = default;
