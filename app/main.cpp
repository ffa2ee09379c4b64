// Borvina: the main program.

#include "UBorvinaProgram.h"

int main(int argc, char **argv) { return ProgramEntry(argc, argv, BorvinaProgramParts()); }
