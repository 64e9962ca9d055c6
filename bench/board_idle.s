| A driver that sleeps in STOP and does a little work once per tick.
	.equ chips, 0x200000
	.equ latch, 0x400001
	.equ ticks, 0x100000

	.org 0
	.long 0x104000
	.long start
	.org 0x64
	.long level1
	.long level2

	.org 0x100
start:
idle:	stop #0x2000
	bra.s idle

level2:	addq.w #1,ticks
	move.b chips+2*0x22c,%d6	| active channels of chip 0
	move.b latch+2*8,%d3
	rte

level1:	move.b latch+2*8,%d0
	move.b latch+2*9,%d1
	rte
