/*
 * Holds the single installed recorder maker; make_frame_recorder calls it, or returns null when
 * none is set.
 */
#include "app/frame_recorder.h"

namespace lv {
namespace {
FrameRecorderMaker installed_maker = nullptr;
}

void set_frame_recorder_maker(FrameRecorderMaker maker) { installed_maker = maker; }

std::unique_ptr<FrameRecorder> make_frame_recorder() { return installed_maker ? installed_maker() : nullptr; }

}  // namespace lv
