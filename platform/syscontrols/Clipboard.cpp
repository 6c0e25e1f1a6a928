/*
 * Returns the clipboard's text, fetched through Qt, as UTF-8.
 */
#include "platform/public/Clipboard.h"

#include <QByteArray>
#include <QClipboard>
#include <QGuiApplication>
#include <QString>

CString GetClipboardText()
{
    const QByteArray utf8 = QGuiApplication::clipboard()->text().toUtf8();
    // The length counts bytes: a Cyrillic letter gives 2.
    return CString(utf8.constData(), int(utf8.size()));
}
