| Nothing but 4-cycle instructions, interrupts masked as after the reset.
	.include "board.inc"
start:
	.rept 20000
	nop
	.endr
