| The worst case for the board: a driver that never idles. With interrupts
| open it loops for ever over work RAM, the chips' registers and the latch;
| the tick handler adds its own accesses.
	.equ chips, 0x200000
	.equ latch, 0x400001
	.equ ticks, 0x100000
	.equ table, 0x100100

	.org 0
	.long 0x104000
	.long start
	.org 0x68
	.long level2

	.org 0x100
start:	move.w #0x2000,%sr
loop:	lea table,%a0
	moveq #15,%d1
1:	move.w (%a0),%d0
	addq.w #1,%d0
	move.w %d0,(%a0)+
	dbra %d1,1b
	move.b chips+2*0x003,%d2	| chip 0, channel 0 volume, written back
	move.b %d2,chips+2*0x003
	move.w chips+2*0x00c,%d2	| both chips' channel 0 start address, low byte
	move.b latch+2*8,%d3
	move.l table,%d4
	add.l %d4,%d5
	bra.s loop

level2:	addq.w #1,ticks
	move.b chips+2*0x22c,%d6	| active channels of chip 0
	rte
