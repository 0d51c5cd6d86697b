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
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setFont(segoeFont(14));
    Edit1->setGeometry(104, 146, 225, 27);
    Edit1->installEventFilter(this);
    Button1 = new QPushButton(QStringLiteral("Reset Kata Sandi"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setFont(segoeFont(14));
    Button1->setGeometry(104, 187, 225, 25);
    connect(Button1, &QPushButton::clicked, this, &TFormForgotPass::Button1Click);

    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        move(screen->availableGeometry().center() - rect().center());
    }
}

bool TFormForgotPass::eventFilter(QObject *watched, QEvent *event)
{
    // Enter in the address acts as the button, and like the button does nothing while a request runs.
    if (watched == Edit1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (Button1->isEnabled()) {
                Button1Click();
            }
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TFormForgotPass::Button1Click()
{
    if (m_task) {
        return;
    }
    const QString address = Edit1->text();
    if (address.isEmpty()) {
        showBox(BoxKind::Warning, QStringLiteral("Alamat E-mail wajib diisi"));
        Edit1->setFocus();
        return;
    }
    if (!IsValidEmailRegEx(address)) {
        showBox(BoxKind::Warning, QStringLiteral("Format E-mail salah"));
        Edit1->setFocus();
        return;
    }
    Button1->setEnabled(false);
    auto reply = std::make_shared<Json>();
    auto *task = new BackgroundTask(
        QStringLiteral("RequestReset"), {{QStringLiteral("username"), address}},
        [lib = m_lib, reply](const TaskContext &context) {
            *reply = lib->ForgotPasswordRequest(context.param(QStringLiteral("username")).toString());
        },
        this);
    connect(task, &BackgroundTask::finished, this, [this, task, reply] {
        task->deleteLater();
        const bool success = isSuccess(*reply);
        const QString message = replyMessage(*reply);
        RequestResetTerminated(success ? QVariant() : QVariant(message));
    });
    m_task = task;
    task->start();
}

void TFormForgotPass::RequestResetTerminated(const QVariant &refusal)
{
    m_task = nullptr;
    Button1->setEnabled(true);
    if (refusal.isValid()) {
        showBox(BoxKind::Error, QStringLiteral("Error : ") + refusal.toString());
        Edit1->clear();
        Edit1->setFocus();
    } else {
        showBox(BoxKind::Information, QStringLiteral("Silahkan cek e-mail anda untuk langkah selanjutnya"));
        close();
    }
    Q_EMIT requestFinished();
}

} // namespace enarvi
