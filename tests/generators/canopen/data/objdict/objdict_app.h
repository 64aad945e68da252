/* Application variables of the object dictionary test fixtures. */
#ifndef OBJDICT_APP_H
#define OBJDICT_APP_H

/* Declares the variables and functions that fixtures name as application-owned; generated sources
   are compiled with -c, so declarations suffice. */
extern UNSIGNED8 appU8;
extern UNSIGNED8 appBool;
extern UNSIGNED16 appU16;
extern UNSIGNED24 appU24;
/* A fixture names the second element by address, as &(appU24s[1]). */
extern UNSIGNED24 appU24s[2];
extern UNSIGNED32 appU32s[2];
extern UNSIGNED32 appU32;
extern UNSIGNED40 appU40;
extern UNSIGNED48 appU48;
extern UNSIGNED64 appU64;
extern INTEGER8 appI8;
extern INTEGER16 appI16;
extern INTEGER24 appI24;
extern INTEGER32 appI32;
extern REAL32 appR32;
extern UNSIGNED8 appByteArray[4];
extern char appText[16];
extern char appUtf8[8];
extern OCTET_STRING appOctets[4];
/* Lengths here equal the sizes stringDefaults passes, so "abcdefgh" meets only 4 in appString2. */
extern char appString1[4];
extern char appString2[4];
extern char appString3[6];
extern char appString4[3];
extern char appString5[8];
extern OCTET_STRING appString6[2];
void appNmtInd(void);
void appSdoRead(void);
void appUsdoRead(void);
void appUsdoClientRead(void);

#endif /* OBJDICT_APP_H */
