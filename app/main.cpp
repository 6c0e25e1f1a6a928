/*
 * Starts the framework with the program's resource table and returns its result.
 */
#include "platform/public/CWinApp.h"
#include "res/VarnelResources.h"

int main(int argc, char** argv)
{
    return AfxWinMain(argc, argv, VarnelResources());
}
