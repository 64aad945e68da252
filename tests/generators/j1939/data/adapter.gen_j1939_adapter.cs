using System;
using System.Runtime.InteropServices;


partial class J1939
{

	/* get application variables */ 

	/* PGN 65280 inputs */
	[DllImport("j1939", EntryPoint = "getSPN_10")]
	public static extern byte getSPN_10();
	[DllImport("j1939", EntryPoint = "getSPN_11")]
	public static extern byte getSPN_11();
	[DllImport("j1939", EntryPoint = "getSPN_12")]
	public static extern ushort getSPN_12();
	[DllImport("j1939", EntryPoint = "getSPN_13")]
	public static extern DATATYPE_NOT_HANDLED_AUTOMATICALLY getSPN_13();
	[DllImport("j1939", EntryPoint = "getSPN_14")]
	public static extern uint getSPN_14();
	[DllImport("j1939", EntryPoint = "getSPN_19")]
	public static extern short getSPN_19();

	/* PGN 65281 outputs */
	[DllImport("j1939", EntryPoint = "getSPN_22")]
	public static extern ulong getSPN_22();

	/* set application variables */ 
	
/* PGN 65280 inputs */
	[DllImport("j1939", EntryPoint = "setSPN_10")]
	public static extern void setSPN_10(byte value);
	[DllImport("j1939", EntryPoint = "setSPN_11")]
	public static extern void setSPN_11(byte value);
	[DllImport("j1939", EntryPoint = "setSPN_12")]
	public static extern void setSPN_12(ushort value);
	[DllImport("j1939", EntryPoint = "setSPN_13")]
	public static extern void setSPN_13(DATATYPE_NOT_HANDLED_AUTOMATICALLY value);
	[DllImport("j1939", EntryPoint = "setSPN_14")]
	public static extern void setSPN_14(uint value);
	[DllImport("j1939", EntryPoint = "setSPN_19")]
	public static extern void setSPN_19(short value);
	
/* PGN 65281 outputs */
	[DllImport("j1939", EntryPoint = "setSPN_22")]
	public static extern void setSPN_22(ulong value);
}
