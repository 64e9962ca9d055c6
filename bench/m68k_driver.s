| A CPU-bound stand-in for a sound driver, for the core's benchmark: eight
| channels stepped through note sequences, with envelopes, pitch and volume
| computed each pass and written to a chip's registers with byte writes.
| It never waits: every cycle is instruction work.
|
| Board layout seen here: program image from 0, work RAM at 0x100000-0x103fff,
| a device of byte registers at 0x200000-0x2003ff.

        .equ RAM, 0x100000
        .equ STACK, 0x104000
        .equ DEV, 0x200000
        .equ CHANNELS, 8
        .equ CH_SIZE, 32

        | channel record
        .equ ch_flags, 0        | byte: bit 0 on, bit 1 toggled each step
        .equ ch_note, 1         | byte
        .equ ch_vol, 2          | word, 0-127
        .equ ch_env, 4          | word, 8.8 fixed point
        .equ ch_timer, 6        | word, passes until the next step
        .equ ch_pos, 8          | long, position in the sequence
        .equ ch_pan, 12         | byte
        .equ ch_mix, 14         | word, last volume sent

        .equ passes, RAM + CHANNELS * CH_SIZE        | long
        .equ key_bits, passes + 4                    | byte

        .equ NOWHERE, 0xfffff0          | no fetch region: an exception halts

        .text
        .long STACK
        .long start
        .rept 62
        .long NOWHERE
        .endr

start:
        lea     RAM,%a6
        movea.l %a6,%a0
        moveq   #CHANNELS-1,%d7
        moveq   #0,%d0
init:   move.b  #1,ch_flags(%a0)
        move.b  %d0,ch_note(%a0)
        move.w  #100,ch_vol(%a0)
        move.w  #0x7f00,ch_env(%a0)
        move.w  %d0,ch_timer(%a0)
        move.l  %d0,ch_pos(%a0)
        move.b  %d0,ch_pan(%a0)
        addq.b  #5,%d0
        lea     CH_SIZE(%a0),%a0
        dbra    %d7,init
        clr.l   passes

main:   lea     DEV,%a4
        movea.l %a6,%a0
        moveq   #CHANNELS-1,%d7
        moveq   #0,%d6                  | channel number
chloop: btst    #0,ch_flags(%a0)
        beq.s   next
        bsr.s   update
next:   lea     CH_SIZE(%a0),%a0
        addq.w  #1,%d6
        dbra    %d7,chloop
        move.b  key_bits,0x3f0(%a4)     | key on the channels that stepped
        clr.b   key_bits
        addq.l  #1,passes
        bra.s   main

| One channel: A0 the record, A4 the device, D6 the channel number.
update: movem.l %d0-%d5/%a1-%a2,-(%sp)
        subq.w  #1,ch_timer(%a0)
        bpl.s   envelope
        | Step the sequence: a new note restarts the envelope.
        move.w  #3,ch_timer(%a0)
        move.l  ch_pos(%a0),%d0
        addq.l  #1,%d0
        andi.l  #63,%d0
        move.l  %d0,ch_pos(%a0)
        lea     sequence(%pc),%a1
        move.b  0(%a1,%d0.w),%d1
        add.b   %d6,%d1
        move.b  %d1,ch_note(%a0)
        move.w  #0x7f00,ch_env(%a0)
        bchg    #1,ch_flags(%a0)
        bset    %d6,key_bits
envelope:
        | env -= env / 16
        move.w  ch_env(%a0),%d2
        move.w  %d2,%d3
        lsr.w   #4,%d3
        sub.w   %d3,%d2
        move.w  %d2,ch_env(%a0)
        | pitch from the note table
        moveq   #0,%d1
        move.b  ch_note(%a0),%d1
        andi.w  #31,%d1
        add.w   %d1,%d1
        lea     pitches(%pc),%a1
        move.w  0(%a1,%d1.w),%d4
        | volume = (env >> 8) * vol / 127, at most 255
        move.w  %d2,%d3
        lsr.w   #8,%d3
        mulu.w  ch_vol(%a0),%d3
        divu.w  #127,%d3
        cmpi.w  #255,%d3
        bls.s   1f
        move.w  #255,%d3
1:      cmp.w   ch_mix(%a0),%d3
        beq.s   pan
        move.w  %d3,ch_mix(%a0)
pan:    | pan swings with the flag bit
        move.b  ch_pan(%a0),%d5
        btst    #1,ch_flags(%a0)
        beq.s   2f
        addq.b  #3,%d5
        bra.s   3f
2:      subq.b  #1,%d5
3:      andi.b  #15,%d5
        move.b  %d5,ch_pan(%a0)
        | the channel's register block: DEV + 32 * channel
        move.w  %d6,%d0
        lsl.w   #5,%d0
        lea     0(%a4,%d0.w),%a2
        move.b  %d4,(%a2)+              | pitch, low byte
        ror.w   #8,%d4
        move.b  %d4,(%a2)+              | pitch, high byte
        move.b  %d3,(%a2)+              | volume
        move.b  %d5,(%a2)+              | pan
        asr.w   #2,%d2
        move.b  %d2,4(%a2)              | envelope level
        movem.l (%sp)+,%d0-%d5/%a1-%a2
        rts

        .even
sequence:
        .byte   0, 4, 7, 12, 7, 4, 0, 2, 5, 9, 12, 9, 5, 2, 0, 3
        .byte   7, 10, 15, 10, 7, 3, 0, 1, 5, 8, 13, 8, 5, 1, 0, 6
        .byte   11, 14, 19, 14, 11, 6, 0, 4, 7, 12, 16, 12, 7, 4, 0, 2
        .byte   6, 9, 14, 9, 6, 2, 0, 5, 8, 12, 17, 12, 8, 5, 0, 7
pitches:
        .word   0x0100, 0x010f, 0x011f, 0x0130, 0x0143, 0x0156, 0x016a, 0x0180
        .word   0x0196, 0x01af, 0x01c8, 0x01e3, 0x0200, 0x021e, 0x023e, 0x0260
        .word   0x0285, 0x02ab, 0x02d4, 0x0300, 0x032d, 0x035d, 0x0390, 0x03c6
        .word   0x0400, 0x043c, 0x047d, 0x04c1, 0x050a, 0x0556, 0x05a8, 0x05fe
