#pragma once

#include <QPointer>
#include <QWidget>

#include <memory>

class QLineEdit;
class QPushButton;

namespace enarvi {

class BackgroundTask;
class TOrveloLib;

// The password reset window: the member's e-mail address, checked, then sent to the service.
class TFormForgotPass final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TFormForgotPass)

public:
    explicit TFormForgotPass(std::shared_ptr<TOrveloLib> lib, QWidget *parent = nullptr);

    void Button1Click();

Q_SIGNALS:
    // The reply has been handled (tests wait for it).
    void requestFinished();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void RequestResetTerminated(const QVariant &reply);

    std::shared_ptr<TOrveloLib> m_lib;
    QLineEdit *emailEdit = nullptr;
    QPushButton *sendButton = nullptr;
    QPointer<BackgroundTask> m_task;
};

} // namespace enarvi
