| Starts 16-bit samples on channel 0 of both chips, chip 0 from 0x1000 panned
| hard left and chip 1 from 0x8000 panned hard right, then stops for good
| with every interrupt masked.
	.include "board.inc"
start:	both_chips 0x000, 0x0000	| pitch 0x010000: one unit per output sample
	both_chips 0x001, 0x0000
	both_chips 0x002, 0x0101
	both_chips 0x003, 0x0000	| volume 0: gain 0.25
	both_chips 0x005, 0x111f	| pan: chip 0 left only, chip 1 right only
	both_chips 0x00c, 0x0000	| start addresses 0x001000 and 0x008000
	both_chips 0x00d, 0x1080
	both_chips 0x00e, 0x0000
	both_chips 0x200, 0x0404	| 16-bit PCM, forward
	both_chips 0x22f, 0x0101	| chips on
	both_chips 0x214, 0x0101	| key on channel 0
	stop #0x2700
