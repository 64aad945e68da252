#ifndef QMAIN_H
#define QMAIN_H

// The desktop program: builds the application and the session, runs the
// event loop and returns its exit code.
int qMain(int argc, char **argv);

#endif // QMAIN_H
