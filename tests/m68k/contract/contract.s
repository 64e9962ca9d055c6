| The 68000 program of the core's contract tests.
|
| Memory of the test model: this image from address 0 (the only fetchable
| part), 64 KB of RAM at 0x10000-0x1ffff reached through the data handlers.
| The tests find the routines through the entry table at 0x400; keep its order
| in step with `entry` in harness.h.

        .equ STACK, 0x1f000             | initial supervisor stack pointer
        .equ LOG, 0x18000               | handlers append one byte each here
        .equ RAM, 0x10000
        .equ FAR, 0x100000              | outside every fetch region

        .text
vectors:
        .long STACK                     | 0: initial SSP
        .long start                     | 1: initial PC
        .long vec2                      | 2
        .rept 6                         | 3-8
        .long unexpected
        .endr
        .long trace                     | 9: trace
        .rept 15                        | 10-24
        .long unexpected
        .endr
        .long irq1, irq2, irq3, irq4, irq5, irq6, irq7    | 25-31: autovectors
        .long FAR                       | 32: TRAP #0 leads nowhere
        .rept 31                        | 33-63
        .long unexpected
        .endr
        .long vec64                     | 64
        .rept 5                         | 65-69
        .long unexpected
        .endr
        .long FAR                       | 70: an interrupt vector that leads nowhere
        .rept 184                       | 71-254
        .long unexpected
        .endr
        .long vec255                    | 255

        .org 0x400
entries:
        .long start                     | 0
        .long spin                      | 1
        .long stop_entry                | 2
        .long after_stop                | 3
        .long after_stop2               | 4
        .long irq1, irq2, irq3, irq4, irq5, irq6, irq7    | 5-11
        .long vec2, vec64, vec255       | 12-14
        .long data_entry                | 15
        .long pc_word                   | 16
        .long data_return               | 17
        .long halt_jmp                  | 18
        .long halt_jsr                  | 19
        .long halt_rts                  | 20
        .long halt_rte                  | 21
        .long halt_trap                 | 22
        .long mark                      | 23
        .long jump_high                 | 24
        .long nops                      | 25
        .long nops_end                  | 26
        .long far_rts                   | 27
        .long far_rte                   | 28
        .long trace                     | 29
        .long len1, len2, len3, len4, len5, len_end    | 30-35
        .long jmp_a0                    | 36

| Reset entry: set up the log pointer, lower the mask in the middle of the
| run, then count loop turns in D7 (the condition codes stay clear).
start:  lea     LOG,%a5
        move.w  #0x2000,%sr
spin:   addq.l  #1,%d7
        bra.s   spin

stop_entry:
        stop    #0x2000
after_stop:
        moveq   #0x55,%d6
        stop    #0x2700
after_stop2:
        moveq   #0x66,%d6
        bra.s   spin

| Interrupt handlers log who ran. Each starts with a NOP, which changes no
| condition code, so that SR right after acceptance can be read after a run
| that executes one instruction.
irq1:   nop
        move.b  #1,(%a5)+
        rte
irq2:   nop
        move.b  #2,(%a5)+
        rte
irq3:   nop
        move.b  #3,(%a5)+
        rte
irq4:   nop
        move.b  #4,(%a5)+
        rte
irq5:   nop
        move.b  #5,(%a5)+
        rte
irq6:   nop
        move.b  #6,(%a5)+
        rte
irq7:   nop
        move.b  #7,(%a5)+
        rte
vec2:   nop
        move.b  #0x82,(%a5)+
        rte
vec64:  nop
        move.b  #0xc0,(%a5)+
        rte
vec255: nop
        move.b  #0xff,(%a5)+
        rte
unexpected:
        move.b  #0xee,(%a5)+
        stop    #0x2700
| The trace handler logs each call; its RTE goes back to the traced code.
trace:  move.b  #0x09,(%a5)+
        rte

| Data accesses of every kind; the tests compare the handler log with the
| list of accesses that these instructions make, and nothing else.
data_entry:
        lea     RAM,%a0
        move.l  #0xcafebabe,(%a0)
        move.l  (%a0),%d0
        move.w  2(%a0),%d1
        move.b  3(%a0),%d2
        move.w  pc_word(%pc),%d3
        bsr.s   data_sub
data_return:
        lea     RAM+1,%a1
        move.w  (%a1),%d4               | odd word address
        move.l  %d0,2(%a1)              | odd long address
        movea.l #0x5a010200,%a2         | bits 24-31 are not on the bus
        move.b  %d2,(%a2)
        move.w  (%a2),%d5
        move.l  4(%a2),%d6
        stop    #0x2700
data_sub:
        rts
pc_word:
        .word   0x1357

| Each of these makes the PC unfetchable.
halt_jmp:
        jmp     FAR
halt_jsr:
        jsr     FAR
halt_rts:
        move.l  #FAR,-(%sp)
far_rts:
        rts
halt_rte:
        move.l  #FAR,-(%sp)
        move.w  #0x2700,-(%sp)
far_rte:
        rte
halt_trap:
        trap    #0

| Reached through an address whose bits 24-31 are set.
jump_high:
        jmp     mark+0x5a000000
mark:   moveq   #0x77,%d0
        stop    #0x2700

| Instructions of one to five words, each with its own mark, copied by the
| tests to the very end of an image of exact size.
len1:   moveq   #0x11,%d1
len2:   move.w  #0x2222,%d2
len3:   move.l  #0x33333333,%d3
len4:   move.w  #0x4444,RAM
len5:   move.l  #0x55555555,RAM+4
len_end:
jmp_a0: jmp     (%a0)

| Only 4-cycle instructions, up to the end of the image: running past the
| last one leaves the fetch region.
nops:
        .rept   13000
        nop
        .endr
nops_end:
