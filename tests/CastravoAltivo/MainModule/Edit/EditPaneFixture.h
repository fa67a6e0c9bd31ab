/*
 * Puts an edit pane of a chosen type beside a live preview, so that a test can click the pane and
 * read what it asked for. SetUp joins the two in one window and hooks the pane to the preview and
 * to a recording delegate; load then brings in an item, which a test has to do itself. Pane must
 * offer a default constructor, kWidth, kHeight, view, setPlayerViewCtrl, setDelegate and
 * loadFromMediaItem.
 */
#pragma once

#include "Foundation/ThemeKit/ThemeManager.h"
#include "Foundation/UIManager/UIManager.h"
#include "MainModule/Edit/Effect/EffectWindowPane.h"
#include "MainModule/Edit/Player/PlayerViewController.h"
#include "support/LumivarFixtures.h"
#include "support/TestWait.h"

#include "Questrel/IM_MediaItem.h"

#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

// What a pane asks of its window, written down.
struct RecordingPaneDelegate : EffectWindowPaneDelegate {
    // The lists grow by one entry a call, so order and repeats show; the optionals keep just the
    // latest request and stay empty until there is one.
    QList<std::shared_ptr<IM_MediaItem>> appliedEffect;
    QList<std::shared_ptr<IM_MediaItem>> appliedWatermark;
    QList<bool> cropWindowHidden;
    std::optional<QFont> fontShown;
    std::optional<QColor> fontColorShown;
    std::optional<QColor> colorShown;
    void applyEffectToMediaItem(const std::shared_ptr<IM_MediaItem>& item) override { appliedEffect << item; }
    void applyWatermarkToMediaItem(const std::shared_ptr<IM_MediaItem>& item) override { appliedWatermark << item; }
    void showFontPanelWithFont(const std::optional<QFont>& font, const std::optional<QColor>& color) override
    {
        fontShown = font;
        fontColorShown = color;
    }
    void showColorPanelWithColor(const QColor& color) override { colorShown = color; }
    void WatermarkSetCropWindow(bool hide) override { cropWindowHidden << hide; }
    void cropWindowDidChangeRect(const tagRECT&) override {}
    void cropWindowDidChangeSize(double, double) override {}
};

// One pane over a real dual preview playing the frame-indexed clip, both in one shown window.
template <class Pane> class EditPaneFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ThemeManager::share().setTheme(ThemeManager::darkTheme());
        UIManager::reloadConfigs();
        preview = std::make_unique<PlayerViewController>();
        pane = std::make_unique<Pane>();
        auto* layout = new QVBoxLayout(&host);
        layout->addWidget(preview->view(), 1);
        layout->addWidget(pane->view());
        pane->view()->setFixedSize(Pane::kWidth, Pane::kHeight);
        host.resize(960, 600);
        preview->initPlayerWithOptionHeight(30, false);
        pane->setPlayerViewCtrl(preview.get());
        pane->setDelegate(&delegate);
        host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    }
    void TearDown() override
    {
        // The delegate is cut off before the pane dies, and the pane goes before the preview whose
        // raw pointer it was given.
        pane->setDelegate(nullptr);
        pane.reset();
        preview->stopAndClear();
    }

    std::shared_ptr<IM_MediaItem> clip(double seconds = 4.0)
    {
        return LumivarFixtures::probed(LumivarFixtures::indexedClip(seconds));
    }
    // As the window loads an item: the preview takes `item` (among `items`), the pane reads it at
    // once; then the preview starts and is paused.
    void load(const std::shared_ptr<IM_MediaItem>& item, const QList<std::shared_ptr<IM_MediaItem>>& items = {})
    {
        if (preview->mediaItem()) {
            preview->stopAndClear(); // as the window does between items
        }
        // An empty `items` stands for a playlist of `item` alone.
        preview->resetMediaItemArray(items.isEmpty() ? QList<std::shared_ptr<IM_MediaItem>>{item} : items);
        preview->resetMediaItem(item);
        pane->loadFromMediaItem(item);
        preview->playOrPause();
        // Playback has to be running before the second playOrPause, since that call toggles: sent
        // too early it could start the clip instead of pausing it.
        ASSERT_TRUE(TestWait::until([&] { return !preview->isLoading() && preview->isPlay(); }, 20000));
        preview->playOrPause();
    }
    static void click(QWidget* widget)
    {
        ASSERT_TRUE(widget->isEnabled());
        // Hits 6 pixels from the left edge at half height: a widget 20 high is clicked at (6, 10).
        QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(6, widget->height() / 2));
    }

    QWidget host;
    RecordingPaneDelegate delegate;
    std::unique_ptr<PlayerViewController> preview;
    std::unique_ptr<Pane> pane;
};
