| A sound program whose reset vector points into work RAM, where the 68000
| cannot fetch: the board refuses to reset it.
        .text
        .org    0
        .long   0x104000                        | initial stack pointer
        .long   0x100000                        | initial program counter: work RAM
