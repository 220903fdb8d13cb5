/*
 * Registry page: a CListPage over the IDC_BRANCH_LIST list box, kept under kRegistryKey as
 * kBranchesArray.
 */
#include "switcher/settings/CPageRegistry.h"

#include "switcher/app/ProfileStore.h"
#include "switcher/res/resource.h"

// A selection change in the branch list goes to the shared CListPage handler.
BEGIN_MESSAGE_MAP(CPageRegistry, CListPage)
ON_LBN_SELCHANGE(IDC_BRANCH_LIST, OnSelChangeBranches)
END_MESSAGE_MAP()

CPageRegistry::CPageRegistry()
    : CListPage(IDD_PAGE_REGISTRY, IDC_BRANCH_LIST, kRegistryKey, kBranchesArray) {}

CPageRegistry::~CPageRegistry() = default;
