/*
 * Runs the forgot-password window: it checks the typed address locally, then asks the library for
 * a reset on a background task so the window stays responsive. The finished signal hands the
 * shared reply back on the main thread. There the window clears its running request, shows an
 * error or a success box, and closes on success. m_task and the disabled button keep a second
 * request from starting while one runs, and Enter in the address field takes the button's path.
 */
#include "ForgotPass.h"

#include "AccountPatterns.h"
#include "core/BackgroundTask.h"
#include "core/MessageBoxes.h"
#include "reader/GlyphButton.h"
#include "service/OrveloLib.h"
#include "service/ServiceReply.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

#include <algorithm>

namespace enarvi {
// The library is shared, so a worker that outlives this window still holds it.
TFormForgotPass::TFormForgotPass(std::shared_ptr<TOrveloLib> lib, QWidget *parent)
    : QWidget(parent, Qt::Dialog)
    , m_lib(std::move(lib))
{
    setObjectName(QStringLiteral("FormForgotPass"));
    setWindowTitle(QStringLiteral("Lupa Kata Sandi"));
    setFixedSize(436, 266);
    setFont(segoeFont(11));

    auto *title = new QLabel(QStringLiteral("Lupa Kata Sandi?"), this);
    title->setObjectName(QStringLiteral("Label1"));
    title->setFont(segoeFont(20));
    // Drawn 149 wide for its own face; where another face stands in, the caption is never cut.
    title->setGeometry(136, 48, std::max(149, title->fontMetrics().horizontalAdvance(title->text()) + 2), 28);
    auto *hint = new QLabel(QStringLiteral("Masukkan email login Anda di bawah ini.\nKami akan mengirimkan pesan email "
                                           "beserta tautan untuk reset kata sandi Anda."),
                            this);
    hint->setObjectName(QStringLiteral("Label2"));
    hint->setFont(segoeFont(12));
    hint->setAlignment(Qt::AlignCenter);
    hint->setWordWrap(true);
    hint->setGeometry(43, 82, 350, 47);
    emailEdit = new QLineEdit(this);
    emailEdit->setObjectName(QStringLiteral("Edit1"));
    emailEdit->setFont(segoeFont(14));
    emailEdit->setGeometry(104, 146, 225, 27);
    // Lets eventFilter see the field's key presses before the line edit handles them.
    emailEdit->installEventFilter(this);
    sendButton = new QPushButton(QStringLiteral("Reset Kata Sandi"), this);
    sendButton->setObjectName(QStringLiteral("Button1"));
    sendButton->setFont(segoeFont(14));
    sendButton->setGeometry(104, 187, 225, 25);
    connect(sendButton, &QPushButton::clicked, this, &TFormForgotPass::Button1Click);

    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        move(screen->availableGeometry().center() - rect().center());
    }
}

bool TFormForgotPass::eventFilter(QObject *watched, QEvent *event)
{
    // Enter in the address acts as the button, and like the button does nothing while a request runs.
    if (watched == emailEdit && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (sendButton->isEnabled()) {
                Button1Click();
            }
            // Enter is consumed even while the button is disabled, so the line edit never acts on
            // it.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TFormForgotPass::Button1Click()
{
    // m_task is set from start until the finished handler runs, so a click or Enter meanwhile is
    // ignored.
    if (m_task) {
        return;
    }
    const QString address = emailEdit->text();
    // An empty address gets its own message before the format check.
    if (address.isEmpty()) {
        showBox(BoxKind::Warning, QStringLiteral("Alamat E-mail wajib diisi"));
        emailEdit->setFocus();
        return;
    }
    if (!IsValidEmailRegEx(address)) {
        showBox(BoxKind::Warning, QStringLiteral("Format E-mail salah"));
        emailEdit->setFocus();
        return;
    }
    sendButton->setEnabled(false);
    // Written by the worker and read by the finished handler; shared ownership keeps it alive for
    // whichever of the two ends last.
    auto reply = std::make_shared<Json>();
    // The address travels as the task's "username" parameter; the task is a child of this window.
    auto *task = new BackgroundTask(
        QStringLiteral("RequestReset"), {{QStringLiteral("username"), address}},
        [lib = m_lib, reply](const TaskContext &context) {
            *reply = lib->ForgotPasswordRequest(context.param(QStringLiteral("username")).toString());
        },
        this);
    // deleteLater is safe inside this signal: BackgroundTask holds a deferred deletion until its
    // outermost delivery has returned.
    connect(task, &BackgroundTask::finished, this, [this, task, reply] {
        task->deleteLater();
        const bool success = isSuccess(*reply);
        const QString message = replyMessage(*reply);
        // An invalid QVariant means success; otherwise it carries the service's message for the
        // error box.
        RequestResetTerminated(success ? QVariant() : QVariant(message));
    });
    m_task = task;
    task->start();
}

void TFormForgotPass::RequestResetTerminated(const QVariant &refusal)
{
    // Cleared and re-enabled before any box is shown, so the window is ready for another try while
    // a box waits.
    m_task = nullptr;
    sendButton->setEnabled(true);
    if (refusal.isValid()) {
        showBox(BoxKind::Error, QStringLiteral("Error : ") + refusal.toString());
        // After a refusal, the field is emptied and focused for a new address.
        emailEdit->clear();
        emailEdit->setFocus();
    } else {
        showBox(BoxKind::Information, QStringLiteral("Silahkan cek e-mail anda untuk langkah selanjutnya"));
        // On success the window closes once the information box has been answered.
        close();
    }
    // Emitted after either outcome, once the box has returned.
    Q_EMIT requestFinished();
}

} // namespace enarvi
