#ifndef GUIRESOURCES_H
#define GUIRESOURCES_H

// Registers the compiled-in icons and template projects of the desktop
// program; they sit in a static library, so a program asks for them once.
void initGuiResources();

#endif // GUIRESOURCES_H
