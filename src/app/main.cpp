/*
 * Passes the command line to RunPothivan with default options and returns its exit code.
 */
#include "app/app.h"

int main(int argc, char** argv) { return pv::ui::RunPothivan(argc, argv); }
