/*
 * Queues malloc_trim() for the event loop; without glibc it does nothing.
 */
#include "FreedMemoryReturn.h"

#include <QCoreApplication>
#include <QTimer>
#ifdef __GLIBC__
#include <malloc.h>
#endif

void returnFreedMemoryToSystemLater()
{
#ifdef __GLIBC__
    QTimer::singleShot(0, QCoreApplication::instance(), [] { malloc_trim(0); });
#endif
}
