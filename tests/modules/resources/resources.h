/* Resource ids; strings 1 to 3 share a sixteen-id string block, and 17 sits in the next. */
#define IDS_FIRST 1
#define IDS_LONG 2
#define IDS_EMPTY 3
#define IDS_NEXT_BLOCK 17
#define IDR_NUMBERS 7
#define IDR_CUSTOM 100
