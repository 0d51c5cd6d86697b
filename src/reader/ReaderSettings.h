#pragma once

#include "service/Json.h"

#include <QPointer>
#include <QString>

class QTimer;

namespace enarvi {

class BackgroundTask;

// What one open book's tab remembers of the shared toolbar, its two documents and its timers.
struct TReaderSettings
{
    QString CurrentPage;
    int CurrentZoomIndex = 2;
    bool CurrentAnnotViewState = false;
    bool CurrentTextSelectState = false;
    bool CurrentTextAnnotState = false;
    bool CurrentRectAnnotState = false;
    bool CurrentHighlightAnnotState = false;
    bool CurrentPenAnnotState = false;
    bool CurrentAnnotDeleteState = false;
    QString CurrentSearchKeyWord;
    bool AutoPageChange = true;
    Json AnnotationObject;
    // The annotation document as the service (or the member's outbox) last took it: a status report
    // saves the document again only when it differs.
    QString SentAnnotationDocument;
    Json TextCopyObject;
    int IdleTime = 0;
    int CheckingTime = 0;
    // Both owned by the book's view, so they end with it.
    QPointer<QTimer> TimerIdle;
    QPointer<QTimer> TimerChecking;
    bool TimerRunning = false;
    QPointer<BackgroundTask> TimerTask;
    int ReadStatus = 1;
    QString IdBaca;
};

// The empty annotation or copy-text document of a book: its content id and no items.
inline Json emptyBookDocument(const QString &contentId)
{
    Json document = Json::object();
    document["id_konten"] = contentId.toStdString();
    document["data"] = Json::array();
    return document;
}

} // namespace enarvi
