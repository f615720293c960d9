#pragma once

#include "DetailNotice.h"

// Stands above a text that the last session ended with, unsaved: the user saves it as any
// edit, or discards it, which forgets the kept copy.
class DraftBanner : public DetailNotice
{
    Q_OBJECT

public:
    explicit DraftBanner(QWidget* parent = nullptr);

Q_SIGNALS:
    void discardRequested();
};
