/*
 * Runs the font set-up on a worker thread that then sleeps until it is told to fill or stop.
 * m_mutex guards both the step and the ready flag, and m_changed announces a change of either.
 */
#include "Foundation/CocoaAdditions/FontDatabaseStart.h"

#include <QFontDatabase>
#include <QStringList>

#include <fontconfig/fontconfig.h>

// m_worker is the last member, so the others exist before its thread starts.
FontDatabaseStart::FontDatabaseStart()
    : m_worker([this] {
          FcInit();
          std::unique_lock lock(m_mutex);
          m_fontconfigReady = true;
          m_changed.notify_all();
          m_changed.wait(lock, [this] { return m_step != Step::Waiting; });
          if (m_step == Step::Fill) {
              // Released so that setStep is not held up during the fill.
              lock.unlock();
              (void)QFontDatabase::families();
          }
      })
{
}

FontDatabaseStart::~FontDatabaseStart()
{
    setStep(Step::Stop);
    wait();
}

void FontDatabaseStart::applicationReady()
{
    setStep(Step::Fill);
}

void FontDatabaseStart::waitForFontconfig()
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_fontconfigReady; });
}

void FontDatabaseStart::wait()
{
    if (m_worker.joinable()) {
        // Wakes a worker still waiting, which join() would otherwise wait on forever.
        setStep(Step::Stop);
        m_worker.join();
    }
}

void FontDatabaseStart::setStep(Step step)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_step != Step::Waiting) {
            return; // the first word stands: a fill asked for is not taken back
        }
        m_step = step;
    }
    m_changed.notify_all();
}
