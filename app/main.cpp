/*
 * Passes the command line to vt::app::Main unchanged and exits with its result.
 */
#include "app/app.h"

int main(int argc, char** argv) { return vt::app::Main(argc, argv); }
