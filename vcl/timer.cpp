/*
 * Runs OnTimer through a QTimer every Interval milliseconds while Enabled, with the interval
 * multiplied by SleepScale. Every change to Enabled or Interval goes through Update, which stops
 * the QTimer and starts it afresh.
 */
#include <QTimer>

#include <algorithm>
#include <cmath>

#include "vcl/classes.h"
#include "vcl/qtbridge.h"

namespace vcl {

struct TTimer::Impl {
  QTimer timer;
};

TTimer::TTimer(TComponent* AOwner) : TComponent(AOwner), impl_(std::make_unique<Impl>()) {
  EnsureQtApp();
  QObject::connect(&impl_->timer, &QTimer::timeout, [this] {
    if (enabled_ && OnTimer) Dispatch(this, [&] { OnTimer(this); });
  });
  Update();
}

TTimer::~TTimer() { impl_->timer.stop(); }

void TTimer::SetEnabled(bool v) {
  if (v == enabled_) return;
  enabled_ = v;
  Update();
}

void TTimer::SetInterval(unsigned ms) {
  if (ms == interval_) return;
  interval_ = ms;
  Update();
}

// Like VCL, changing Enabled or Interval restarts the count.
void TTimer::Update() {
  impl_->timer.stop();
  if (!enabled_ || interval_ == 0) return;
  double scaled = double(interval_) * SleepScale();
  // Rounded, but never below 1: an Interval of 100 at scale 0.001 gives 0.1, which rounds to 0, so
  // 1 ms is used.
  impl_->timer.start(std::max(1, int(std::lround(scaled))));
}

}  // namespace vcl
