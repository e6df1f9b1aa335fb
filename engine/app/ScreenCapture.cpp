/*
 * Captures the next drawn frame into an image file in three stages. captureScreen registers a
 * one-shot listener for the after-draw event. That listener puts the shared capture command into
 * the renderer and renders it. The command's function, onCaptureScreen, reads the framebuffer,
 * flips it upright and hands the image to an IO task that saves it. One CaptureState, shared by
 * every stage, holds the command, the pending listener and the in-progress flag: a pending
 * listener stops new requests, and the flag stops a second read until the save's completion, or
 * its job's destructor, clears it.
 */
#include "app/ScreenCapture.h"

#include <GLES2/gl2.h>

#include <atomic>
#include <cfloat>
#include <memory>
#include <new>
#include <vector>

#include "app/Director.h"
#include "foundation/AsyncTaskPool.h"
#include "foundation/EventDispatcher.h"
#include "foundation/EventListenerCustom.h"
#include "foundation/FileUtils.h"
#include "foundation/Image.h"
#include "foundation/Log.h"
#include "foundation/Utils.h"
#include "platform/ios/GLView.h"
#include "renderer/RenderCommand.h"
#include "renderer/Renderer.h"

namespace kite {
namespace utils {

namespace {

using CaptureCallback = std::function<void(bool, const std::string&)>;

struct CaptureState {
  CustomCommand command;
  // The dispatcher owns it; a script may remove it before it fires.
  WeakRef<EventListenerCustom> pending;
  // Written on the main thread; also cleared by a save job dropped on a worker.
  std::atomic<bool> inProgress{false};
};

CaptureState& captureState() {
  // A function-local static, so the lambdas and job destructors reach the same state without
  // capturing it.
  static CaptureState state;
  return state;
}

// The image and the save result of one capture; clears the in-progress flag
// when it goes away without its completion having run (a dropped task).
struct CaptureJob {
  Image* image = nullptr;
  std::string path;
  bool saved = false;
  bool completed = false;
  ~CaptureJob() {
    if (image) image->release();
    if (!completed) captureState().inProgress = false;
  }
};

bool hasParentStep(const std::string& name) { return FileUtils::hasParentDirectoryStep(name); }

void fail(const CaptureCallback& afterCaptured, const std::string& path) {
  if (afterCaptured) afterCaptured(false, path);
}

}  // namespace

void captureScreen(const CaptureCallback& afterCaptured, const std::string& filename) {
  CaptureState& state = captureState();
  // While a listener is still registered the request is dropped without calling its callback.
  if (state.pending) return;
  auto* director = Director::getInstance();
  auto* dispatcher = director->getEventDispatcher();
  if (!dispatcher) return;
  // The highest global order puts the capture after every other command in the render pass, so it
  // reads the finished frame.
  state.command.init(FLT_MAX);
  state.command.func = [afterCaptured, filename]() { onCaptureScreen(afterCaptured, filename); };
  state.pending = dispatcher->addCustomEventListener(Director::EVENT_AFTER_DRAW, [](EventCustom*) {
    CaptureState& current = captureState();
    auto* dir = Director::getInstance();
    // Removed before rendering, so the listener fires once and a new captureScreen may register
    // again.
    dir->getEventDispatcher()->removeEventListener(current.pending);
    current.pending = nullptr;
    dir->getRenderer()->addCommand(&current.command);
    dir->getRenderer()->render();
  });
}

void onCaptureScreen(const CaptureCallback& afterCaptured, const std::string& filename) {
  CaptureState& state = captureState();
  if (state.inProgress) {
    fail(afterCaptured, filename);
    return;
  }
  if (filename.empty() || hasParentStep(filename)) {
    log("captureScreen: refused the file name \"%s\"", filename.c_str());
    fail(afterCaptured, filename);
    return;
  }
  auto* view = Director::getInstance()->getOpenGLView();
  if (!view) {
    log("captureScreen: no GL view to read");
    fail(afterCaptured, filename);
    return;
  }
  state.inProgress = true;
  const Size& frameSize = view->getFrameSize();
  int width = static_cast<int>(frameSize.width);
  int height = static_cast<int>(frameSize.height);
  // A frame size below one pixel truncates to zero here, and the flag is reset since no job exists
  // yet.
  if (width <= 0 || height <= 0) {
    log("captureScreen: the frame is empty");
    fail(afterCaptured, filename);
    state.inProgress = false;
    return;
  }

  // Four bytes per RGBA pixel with pack alignment 1, so rows have no padding; e.g. 1920x1080 gives
  // 7680-byte rows, and GL row 0 lands at offset 1079*7680.
  size_t rowBytes = static_cast<size_t>(width) * 4;
  std::vector<unsigned char> buffer(rowBytes * static_cast<size_t>(height));
  std::vector<unsigned char> flipped(buffer.size());
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, buffer.data());
  // GL's first row is the bottom of the screen; an image's is its top.
  for (int row = 0; row < height; ++row)
    std::copy_n(buffer.data() + row * rowBytes, rowBytes, flipped.data() + (height - 1 - row) * rowBytes);

  auto job = std::make_shared<CaptureJob>();
  job->image = new (std::nothrow) Image();
  if (!job->image ||
      !job->image->initWithRawData(flipped.data(), static_cast<ssize_t>(flipped.size()), width, height, 8, false)) {
    fail(afterCaptured, "");
    // Marked completed so its destructor leaves the flag alone; the image, if made, is still
    // released there.
    job->completed = true;
    state.inProgress = false;
    return;
  }
  auto* files = FileUtils::getInstance();
  job->path = files->isAbsolutePath(filename) ? filename : files->getWritablePath() + filename;

  bool queued = AsyncTaskPool::getInstance()->enqueue(
      AsyncTaskPool::TaskType::TASK_IO,
      [job, afterCaptured](void*) {
        // The completion runs after the worker's save, reporting its result and the full path.
        if (afterCaptured) afterCaptured(job->saved, job->path);
        job->completed = true;
        captureState().inProgress = false;
      },
      nullptr,
      [job]() {
        job->saved = job->image->saveToFile(job->path, true);
        job->image->release();
        job->image = nullptr;
      });
  if (!queued) {
    log("captureScreen: the saving task could not be queued");
    // The lambdas are dropped with the failed enqueue, so the job's destructor clears the
    // in-progress flag when this function returns.
    fail(afterCaptured, job->path);
  }
}

}  // namespace utils
}  // namespace kite
