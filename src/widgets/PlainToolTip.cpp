#include "PlainToolTip.h"

#include <QTextDocument>

QString plainToolTip(const QString& text)
{
    // Plain-looking text stays as it is, so that a tooltip reads back as what was set.
    if (!Qt::mightBeRichText(text)) {
        return text;
    }
    return Qt::convertFromPlainText(text, Qt::WhiteSpacePre);
}
