// Sanitizer builds own malloc themselves: there the count is not taken.
#include "board_alloc_count.h"

long allocation_count() { return -1; }
