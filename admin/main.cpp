// BorvinaAdmin: the administrator program.

#include "UAdminProgram.h"

int main(int argc, char **argv) { return AdminProgramEntry(argc, argv, AdminProgramParts()); }
