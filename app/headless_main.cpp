/*
 * Hands the command line to headlessMain and returns its status.
 */
#include "app/headless_runner.h"

int main(int argc, char** argv) {
    return golazor::headlessMain(argc, argv);
}
