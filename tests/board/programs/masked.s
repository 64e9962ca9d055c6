| Keeps the mask at 7 from the reset until the test sets `go`, then sleeps in
| STOP with all interrupts open.
	.include "board.inc"
start:	lea log,%a5
wait:	tst.w go
	beq.s wait
	move.w #0x2000,%sr
idle:	stop #0x2000
	addq.w #1,wakeups
	log_event 3
	bra.s idle
