// Allocation counter of the board benchmark: calls of malloc, calloc and
// realloc since the program started, or -1 where they are not counted.
#pragma once
long allocation_count();
