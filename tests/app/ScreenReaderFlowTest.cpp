// The catalogue as a screen reader meets it: the program's web pages reach the accessibility layer, so a
// member who listens can find and fill the sign-in form. Runs in scripts/accessibility-session.
#include "LibraryFixture.h"

#include <QAccessible>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace enarvi {
namespace {

QAccessibleInterface *findAccessible(QAccessibleInterface *node,
                                     const std::function<bool(QAccessibleInterface *)> &wanted, int depth = 0)
{
    if (!node || depth > 40) {
        return nullptr;
    }
    if (wanted(node)) {
        return node;
    }
    for (int index = 0; index < node->childCount(); ++index) {
        if (QAccessibleInterface *found = findAccessible(node->child(index), wanted, depth + 1)) {
            return found;
        }
    }
    return nullptr;
}

class ScreenReaderFlow : public test::LibraryFixture
{
};

TEST_F(ScreenReaderFlow, theSignInFormIsThereForAScreenReader)
{
    ASSERT_TRUE(QTest::qWaitFor([] { return QAccessible::isActive(); }, 10000))
        << "no accessibility bus: run under scripts/accessibility-session";
    QAccessibleInterface *view = QAccessible::queryAccessibleInterface(main().Chromium(1));
    ASSERT_NE(view, nullptr);

    const auto named = [](QAccessible::Role role, const QString &name) {
        return [role, name](QAccessibleInterface *node) {
            return node->role() == role && node->text(QAccessible::Name) == name;
        };
    };
    QAccessibleInterface *email = nullptr;
    // The engine builds the page's tree for screen readers after the page has loaded.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return (email = findAccessible(view, named(QAccessible::EditableText, QStringLiteral("Email")))); },
        20000))
        << "the sign-in page shows no form to a screen reader";
    QAccessibleInterface *password =
        findAccessible(view, named(QAccessible::EditableText, QStringLiteral("Kata Sandi")));
    ASSERT_NE(password, nullptr);
    EXPECT_TRUE(password->state().passwordEdit) << "so that the screen reader does not say what is typed";
    EXPECT_NE(findAccessible(view, named(QAccessible::Button, QStringLiteral("Login"))), nullptr);
}

} // namespace
} // namespace enarvi
