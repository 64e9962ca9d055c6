| Starts a looping 8-bit sample on channel 0 of both chips, chip 0 panned
| hard left and chip 1 hard right, then jumps into work RAM, where no code can
| be fetched.
	.include "board.inc"
start:	both_chips 0x000, 0x0000	| pitch 0x010000: one unit per output sample
	both_chips 0x001, 0x0000
	both_chips 0x002, 0x0101
	both_chips 0x003, 0x0000	| volume 0: gain 0.25
	both_chips 0x005, 0x111f	| pan: chip 0 left only, chip 1 right only
	both_chips 0x008, 0x0101	| loop address 0x000101
	both_chips 0x009, 0x0101
	both_chips 0x00a, 0x0000
	both_chips 0x00c, 0x0000	| start address 0x000100
	both_chips 0x00d, 0x0101
	both_chips 0x00e, 0x0000
	both_chips 0x200, 0x0000	| 8-bit PCM, forward
	both_chips 0x201, 0x0101	| loop on
	both_chips 0x22f, 0x0101	| chips on
	both_chips 0x214, 0x0101	| key on channel 0
	jmp 0x100000
