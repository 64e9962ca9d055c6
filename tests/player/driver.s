| A small 68000 sound driver for the player's end-to-end tests, and a worked
| example of what a game's sound program does on this board.
|
| The board, as the sound program sees it:
|   0x000000-0x03ffff  program ROM (this program); vectors at 0
|   0x100000-0x103fff  work RAM (only the stack lives there)
|   0x200000 + 2r      register r of chip 0; 0x200001 + 2r: chip 1
|   0x400001 + 2n      command latch register n; the command is in 8 to 11,
|                      least significant byte (the sound number) in 8
|   level 2 interrupt  once per tick (98 output frames)
|   level 1 interrupt  once, when the command has been posted
|
| What it plays, on the level-1 interrupt:
|   - always, the four command bytes as four steady levels on chip 1,
|     channels 4 to 7 (byte 0 left, byte 1 right, bytes 2 and 3 mostly left
|     and mostly right), so that a test can see the whole command;
|   - sound 1: 8-bit PCM, forward, no loop (it ends), chip 0 channel 0, left;
|   - sound 2: 16-bit PCM, reverse, looped, chip 1 channel 0;
|   - sound 3: 4-bit DPCM, forward, looped, chip 0 channel 1;
|   - sound 4: sounds 1 to 3 together with a loud 16-bit forward loop on
|     chip 1 channel 1, loud enough that the mix of the two chips wraps.
| Other sound numbers play the command levels alone. Where the samples lie is
| written down in make_samples.cpp, which generates them.

        .equ    chip_regs,      0x200000
        .equ    latch_sound,    0x400011        | latch register 8
        .equ    stack_top,      0x104000        | end of work RAM
        .equ    level_table,    0x010000        | sample address of the command levels

| Chip registers: channel block registers (add 0x20 per channel) and globals.
        .equ    r_pitch,        0x00            | 24-bit step, 0x10000 = one unit per frame
        .equ    r_volume,       0x03            | attenuation, 0 loudest; bit 7 ignored
        .equ    r_pan,          0x05            | 0x11 left .. 0x18 centre .. 0x1f right
        .equ    r_loop,         0x08            | 24-bit loop address
        .equ    r_start,        0x0c            | 24-bit start address
        .equ    r_mode,         0x200           | + 2 x channel: format, bit 5 reverse
        .equ    r_loop_on,      0x201           | + 2 x channel: bit 0 loop
        .equ    r_key_on,       0x214
        .equ    r_control,      0x22f           | bit 0: chip on

        .equ    pcm8,           0x00
        .equ    pcm16,          0x04
        .equ    dpcm,           0x08
        .equ    reverse,        0x20

| A register script is a list of (register address offset, value) word
| pairs, ended by -1; the offset of register r of chip c is 2r + c.
        .macro  reg chip, r, value
        .word   2 * (\r) + (\chip), (\value) & 0xff
        .endm

        .macro  reg24 chip, r, value
        reg     \chip, \r, \value
        reg     \chip, (\r) + 1, (\value) >> 8
        reg     \chip, (\r) + 2, (\value) >> 16
        .endm

| Everything that sets a channel up; the key-on comes separately.
        .macro  channel chip, ch, format, loop_on, pitch, volume, pan, start, loop
        reg24   \chip, 0x20 * (\ch) + r_pitch, \pitch
        reg     \chip, 0x20 * (\ch) + r_volume, \volume
        reg     \chip, 0x20 * (\ch) + r_pan, \pan
        reg24   \chip, 0x20 * (\ch) + r_loop, \loop
        reg24   \chip, 0x20 * (\ch) + r_start, \start
        reg     \chip, r_mode + 2 * (\ch), \format
        reg     \chip, r_loop_on + 2 * (\ch), \loop_on
        .endm

        .macro  key_on chip, mask
        reg     \chip, r_key_on, \mask
        .endm

        .macro  end_script
        .word   -1
        .endm

| ---------------------------------------------------------------- vectors
        .text
        .org    0
vectors:
        .long   stack_top                       | 0: initial stack pointer
        .long   reset                           | 1: initial program counter
        .rept   23                              | 2-24: faults, spurious interrupt
        .long   unexpected
        .endr
        .long   command_irq                     | 25: level 1 autovector (0x64)
        .long   tick_irq                        | 26: level 2 autovector (0x68)
        .rept   256 - 27                        | 27-255: nothing else is used
        .long   unexpected
        .endr

| ---------------------------------------------------------------- code
| The idle loop keeps nothing in registers, so the handlers save none.
reset:
        lea     setup, %a0
        bsr     run_script
        move.w  #0x2000, %sr                    | supervisor, interrupts on
idle:
        stop    #0x2000
        bra.s   idle

tick_irq:
        rte

| The command has been posted: show its four bytes, then start the sound that
| its low byte names.
command_irq:
        lea     latch_sound, %a2                | latch register 8
        lea     chip_regs + 1 + 2 * (4 * 0x20), %a3  | chip 1, channel 4
        moveq   #3, %d2
1:      moveq   #0, %d0
        move.b  (%a2), %d0                      | one command byte, 0-255
        addq.l  #2, %a2                         | next latch register
        lsl.l   #2, %d0                         | each level is 4 bytes
        add.l   #level_table, %d0
        lea     2 * r_loop(%a3), %a1
        bsr     put24                           | loop on the level itself
        subq.l  #2, %d0
        lea     2 * r_start(%a3), %a1
        bsr     put24                           | start just below it
        lea     2 * 0x20(%a3), %a3              | next channel
        dbf     %d2, 1b
        move.b  #0xf0, chip_regs + 1 + 2 * r_key_on

        moveq   #0, %d0
        move.b  latch_sound, %d0
        cmp.w   #sound_count, %d0
        bcc.s   2f                              | no such sound
        lsl.w   #2, %d0
        lea     sounds, %a1
        move.l  0(%a1, %d0.w), %a0
        bsr     run_script
2:      rte

| Writes the low 24 bits of d0 into the three registers at a1, a1 + 2, a1 + 4
| (one chip, least significant byte first). d0 is kept.
put24:
        move.b  %d0, (%a1)
        ror.l   #8, %d0
        move.b  %d0, 2(%a1)
        ror.l   #8, %d0
        move.b  %d0, 4(%a1)
        rol.l   #8, %d0
        rol.l   #8, %d0
        rts

| Runs the register script at a0.
run_script:
        lea     chip_regs, %a1
1:      move.w  (%a0)+, %d0
        bmi.s   2f                              | -1 ends the script
        move.w  (%a0)+, %d1
        move.b  %d1, 0(%a1, %d0.w)
        bra.s   1b
2:      rts

| ---------------------------------------------------------------- data
        .even
sounds:
        .long   silent, sound_1, sound_2, sound_3, sound_4
        .equ    sound_count, (. - sounds) / 4

| Both chips on; the command-level channels get everything but their addresses.
setup:
        reg     0, r_control, 0x01
        reg     1, r_control, 0x01
        channel 1, 4, pcm16, 1, 0x010000, 0x00, 0x11, 0, 0
        channel 1, 5, pcm16, 1, 0x010000, 0x00, 0x1f, 0, 0
        channel 1, 6, pcm16, 1, 0x010000, 0x00, 0x13, 0, 0
        channel 1, 7, pcm16, 1, 0x010000, 0x00, 0x1d, 0, 0
        end_script

silent:
        end_script

| 8-bit: 3/4 unit per frame, loudest, hard left; plays to its end marker.
        .macro  sound_1_channels
        channel 0, 0, pcm8, 0, 0x00c000, 0x00, 0x11, 0x001000, 0
        key_on  0, 0x01
        .endm

| 16-bit backwards from the upper marker, half speed, 9 dB down, right of
| centre; at the lower marker it goes on from 0x2078 downwards.
        .macro  sound_2_channels
        channel 1, 0, pcm16 + reverse, 1, 0x008000, 0x10, 0x1c, 0x0020ca, 0x002078
        key_on  1, 0x01
        .endm

| DPCM at 1.5 nibbles per frame, loudest; pan 0x20 is out of range and
| plays in the centre. Loops back to 0x3008.
        .macro  sound_3_channels
        channel 0, 1, dpcm, 1, 0x018000, 0x00, 0x20, 0x003000, 0x003008
        key_on  0, 0x02
        .endm

sound_1:
        sound_1_channels
        end_script

sound_2:
        sound_2_channels
        end_script

sound_3:
        sound_3_channels
        end_script

| The loud loop: the same 16-bit data forwards from the lower marker, volume
| 0x80 (bit 7 is ignored: loudest), hard left, looping from 0x2050.
sound_4:
        sound_1_channels
        sound_2_channels
        sound_3_channels
        channel 1, 1, pcm16, 1, 0x010000, 0x80, 0x11, 0x002000, 0x002050
        key_on  1, 0x02
        end_script

| Anything else stops the CPU for good, with interrupts off.
unexpected:
        stop    #0x2700
        bra.s   unexpected
