// The order-entry program.
#include "uPrograma.h"

int main(int argc, char* argv[]) { return roderad::ExecutarPrograma(argc, argv); }
