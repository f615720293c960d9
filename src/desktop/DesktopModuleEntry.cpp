/*
 * Hands out one static services object, built on the first call; callers must not delete it.
 */
#include "DesktopModule.h"
#include "LinkedDesktopServices.h"

DesktopServices* quorvelDesktopServices()
{
    static LinkedDesktopServices services;
    return &services;
}
