#include "Platform/NamedSignal.h"

#include <QCoreApplication>
#include <QObject>

#include <gtest/gtest.h>

#include <memory>

// A signal named as text reaches the action; its go-between goes with the sender, and a name the
// sender lacks connects nothing and leaves nothing behind.
TEST(NamedSignal, RunsTheActionAndLeavesNothingBehind)
{
    QObject context;
    int fired = 0;
    auto sender = std::make_unique<QObject>();
    ASSERT_TRUE(NamedSignal::connect(sender.get(), "objectNameChanged(QString)", &context, [&fired] { ++fired; }));
    sender->setObjectName(QStringLiteral("one"));
    sender->setObjectName(QStringLiteral("two"));
    EXPECT_EQ(fired, 2);
    EXPECT_EQ(context.children().size(), 1);

    sender.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(context.children().isEmpty());

    QObject other;
    EXPECT_FALSE(NamedSignal::connect(&other, "noSuchSignal()", &context, [&fired] { ++fired; }));
    EXPECT_TRUE(context.children().isEmpty());
}
