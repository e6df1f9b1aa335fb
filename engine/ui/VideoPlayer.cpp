/*
 * Plays video inside a widget through a host movie player. VideoPlayer owns one wrapper, which
 * builds a new movie player for each source and turns that player's state callbacks into widget
 * events. draw passes the widget's on-screen rectangle to the wrapper when it sees a transform
 * change. Playback calls are forwarded only while a source path or URL is held. The wrapper clears
 * a player's callbacks and stops it before releasing it.
 */
#include "ui/VideoPlayer.h"

#include "foundation/FileUtils.h"
#include "foundation/Log.h"
#include "foundation/Utils.h"
#include "platform/host/MoviePlayer.h"
#include "ui/PlatformViewFrame.h"
#include "ui/WidgetRenderers.h"

namespace kite::experimental::ui {

// ------------------------------------------------------------------ platform view

UIVideoViewWrapperIos::UIVideoViewWrapperIos(VideoPlayer* videoPlayer) : _videoPlayer(videoPlayer) {}

UIVideoViewWrapperIos::~UIVideoViewWrapperIos() {
  // The back pointer is cleared after the player is gone, so nothing left can report to the
  // widget.
  dropPlayer();
  _videoPlayer = nullptr;
}

void UIVideoViewWrapperIos::dropPlayer() {
  if (!_moviePlayer) return;
  // Callbacks are cleared before the stop, so stopping cannot call back into this wrapper.
  _moviePlayer->onPlaybackStateChange = nullptr;
  _moviePlayer->onPlaybackFinished = nullptr;
  _moviePlayer->stop();
  _moviePlayer->inView = false;
  _moviePlayer.reset();
}

void UIVideoViewWrapperIos::setFrame(int left, int top, int width, int height) {
  // The frame is stored even with no player, so play can apply it to a player made later.
  _left = left;
  _top = top;
  _width = width;
  _height = height;
  if (_moviePlayer) _moviePlayer->frame = Rect(left, top, width, height);
}

void UIVideoViewWrapperIos::setFullScreenEnabled(bool enabled) {
  if (_moviePlayer) _moviePlayer->fullscreen = enabled;
}

bool UIVideoViewWrapperIos::isFullScreenEnabled() const { return _moviePlayer && _moviePlayer->fullscreen; }

void UIVideoViewWrapperIos::setURL(int sourceType, const std::string& url) {
  // Any earlier player is released first; source type 1 is what setURL passes for a URL, while
  // setFileName passes 0 for a local path.
  dropPlayer();
  _moviePlayer = std::make_unique<host::MoviePlayer>(url, sourceType == 1);
  // The new player takes the stored keep-ratio setting, so a choice made before any source still
  // applies.
  _moviePlayer->scalingMode = _keepRatioEnabled ? host::MoviePlayer::Scaling::ASPECT_FIT
                                                : host::MoviePlayer::Scaling::FILL;
  _moviePlayer->inView = true;
  // The callbacks capture this; dropPlayer clears them before the player is released.
  _moviePlayer->onPlaybackFinished = [this] { videoFinished(); };
  _moviePlayer->onPlaybackStateChange = [this] { playStateChange(); };
}

void UIVideoViewWrapperIos::videoFinished() {
  // FINISHED is reported only when the player is not stopped, so an explicit stop does not also
  // raise it.
  if (_videoPlayer && _moviePlayer->playbackState() != host::MoviePlayer::State::STOPPED)
    _videoPlayer->onPlayEvent(static_cast<int>(VideoPlayer::EventType::FINISHED));
}

void UIVideoViewWrapperIos::playStateChange() {
  if (!_videoPlayer) return;
  switch (_moviePlayer->playbackState()) {
    case host::MoviePlayer::State::STOPPED:
      _videoPlayer->onPlayEvent(static_cast<int>(VideoPlayer::EventType::STOPPED));
      break;
    case host::MoviePlayer::State::PLAYING:
      _videoPlayer->onPlayEvent(static_cast<int>(VideoPlayer::EventType::PLAYING));
      break;
    case host::MoviePlayer::State::PAUSED:
      _videoPlayer->onPlayEvent(static_cast<int>(VideoPlayer::EventType::PAUSED));
      break;
    // Any other state raises no event.
    default:
      break;
  }
}

void UIVideoViewWrapperIos::seekTo(float seconds) {
  if (_moviePlayer) _moviePlayer->currentPlaybackTime = seconds;
}

void UIVideoViewWrapperIos::setVisible(bool visible) {
  if (_moviePlayer) _moviePlayer->hidden = !visible;
}

void UIVideoViewWrapperIos::setKeepRatioEnabled(bool enabled) {
  _keepRatioEnabled = enabled;
  if (_moviePlayer)
    _moviePlayer->scalingMode = enabled ? host::MoviePlayer::Scaling::ASPECT_FIT : host::MoviePlayer::Scaling::FILL;
}

void UIVideoViewWrapperIos::play() {
  if (!_moviePlayer) return;
  // The stored frame is re-applied on every play, so a player created after the last setFrame
  // still gets the widget's rectangle.
  _moviePlayer->frame = Rect(_left, _top, _width, _height);
  _moviePlayer->play();
}

void UIVideoViewWrapperIos::pause() {
  if (_moviePlayer) _moviePlayer->pause();
}

void UIVideoViewWrapperIos::resume() {
  // Resumes only from the paused state; in any other state the call does nothing.
  if (_moviePlayer && _moviePlayer->playbackState() == host::MoviePlayer::State::PAUSED) _moviePlayer->play();
}

void UIVideoViewWrapperIos::stop() {
  if (_moviePlayer) _moviePlayer->stop();
}

// ------------------------------------------------------------------ widget

VideoPlayer* VideoPlayer::create() { return kite::ui::createInitialised<VideoPlayer>(); }

// The wrapper is made with a back pointer to this widget, so its events reach onPlayEvent.
VideoPlayer::VideoPlayer() : _videoView(std::make_unique<UIVideoViewWrapperIos>(this)) {}

VideoPlayer::~VideoPlayer() = default;

void VideoPlayer::setFileName(const std::string& videoPath) {
  _videoURL = FileUtils::getInstance()->fullPathForFilename(videoPath);
  _videoSource = 0;
  // When the file is not found the URL is left empty, so the playback calls below do nothing until
  // a source is set.
  if (_videoURL.empty()) {
    KTLOG("VideoPlayer::setFileName: %s is not found, no source", videoPath.c_str());
    return;
  }
  _videoView->setURL(_videoSource, _videoURL);
}

void VideoPlayer::setURL(const std::string& videoURL) {
  _videoURL = videoURL;
  _videoSource = 1;
  _videoView->setURL(_videoSource, _videoURL);
}

void VideoPlayer::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
  Widget::draw(renderer, transform, flags);
  // The native frame is recomputed only when the transform is dirty; each float is truncated to
  // int32.
  if (!(flags & FLAGS_TRANSFORM_DIRTY)) return;
  const Rect frame = kite::ui::platformViewFrameOf(this);
  _videoView->setFrame(utils::truncateToInt32(frame.origin.x), utils::truncateToInt32(frame.origin.y),
                       utils::truncateToInt32(frame.size.width), utils::truncateToInt32(frame.size.height));
}

bool VideoPlayer::isFullScreenEnabled() const { return _videoView->isFullScreenEnabled(); }

void VideoPlayer::setFullScreenEnabled(bool enabled) { _videoView->setFullScreenEnabled(enabled); }

void VideoPlayer::setKeepAspectRatioEnabled(bool enable) {
  // An unchanged setting returns early without touching the wrapper.
  if (_keepAspectRatioEnabled == enable) return;
  _keepAspectRatioEnabled = enable;
  _videoView->setKeepRatioEnabled(enable);
}

void VideoPlayer::play() {
  if (!_videoURL.empty()) _videoView->play();
}

void VideoPlayer::pause() {
  if (!_videoURL.empty()) _videoView->pause();
}

void VideoPlayer::resume() {
  if (!_videoURL.empty()) _videoView->resume();
}

void VideoPlayer::stop() {
  if (!_videoURL.empty()) _videoView->stop();
}

void VideoPlayer::seekTo(float sec) {
  if (!_videoURL.empty()) _videoView->seekTo(sec);
}

void VideoPlayer::setVisible(bool visible) {
  // The node's own visibility is always set; the native view follows only once a source is held.
  Node::setVisible(visible);
  if (!_videoURL.empty()) _videoView->setVisible(visible);
}

void VideoPlayer::onPlayEvent(int event) {
  KeepAlive keep(this);
  // Only a PLAYING event sets this; STOPPED, PAUSED or FINISHED clear it.
  _isPlaying = event == static_cast<int>(EventType::PLAYING);
  // A copy: the listener may be replaced while it runs.
  if (const ccVideoPlayerCallback callback = _videoEventCallback) callback(this, static_cast<EventType>(event));
}

kite::ui::Widget* VideoPlayer::createCloneInstance() { return VideoPlayer::create(); }

void VideoPlayer::copySpecialProperties(kite::ui::Widget* widget) {
  auto* model = dynamic_cast<VideoPlayer*>(widget);
  if (!model) return;
  // Only fields and the listener are copied; no source is passed to this widget's wrapper here.
  _isPlaying = model->_isPlaying;
  _videoURL = model->_videoURL;
  _keepAspectRatioEnabled = model->_keepAspectRatioEnabled;
  _videoSource = model->_videoSource;
  _videoEventCallback = model->_videoEventCallback;
}

}  // namespace kite::experimental::ui
