// Borvina: the main program.

#include "UProgramEntry.h"

int main(int argc, char **argv)
{
    TProgramParts parts;
    return ProgramEntry(argc, argv, parts);
}
