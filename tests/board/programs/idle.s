| A driver that sleeps in STOP with all interrupts open and counts its
| wake-ups.
	.include "board.inc"
start:	lea log,%a5
idle:	stop #0x2000
	addq.w #1,wakeups
	log_event 3
	bra.s idle
