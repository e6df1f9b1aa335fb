// A movie shown in a platform player view laid over the GL view at the
// widget's place; the player's state changes come back as play events.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "ui/Widget.h"

namespace kite::host {
class MoviePlayer;
}

namespace kite::experimental::ui {

class VideoPlayer;

// Owns the movie player and turns its notices into the widget's events.
class UIVideoViewWrapperIos {
 public:
  explicit UIVideoViewWrapperIos(VideoPlayer* videoPlayer);
  ~UIVideoViewWrapperIos();
  UIVideoViewWrapperIos(const UIVideoViewWrapperIos&) = delete;
  UIVideoViewWrapperIos& operator=(const UIVideoViewWrapperIos&) = delete;

  host::MoviePlayer* moviePlayer() const { return _moviePlayer.get(); }
  void setFrame(int left, int top, int width, int height);
  void setFullScreenEnabled(bool enabled);
  bool isFullScreenEnabled() const;
  void setURL(int sourceType, const std::string& url);
  void seekTo(float seconds);
  void setVisible(bool visible);
  void setKeepRatioEnabled(bool enabled);
  void play();
  void pause();
  void resume();
  void stop();

 private:
  void videoFinished();
  void playStateChange();
  void dropPlayer();

  int _left = 0, _top = 0, _width = 0, _height = 0;
  bool _keepRatioEnabled = false;
  VideoPlayer* _videoPlayer;  // owns this
  std::unique_ptr<host::MoviePlayer> _moviePlayer;
};

class VideoPlayer : public kite::ui::Widget {
 public:
  enum class EventType : int32_t { PLAYING = 0, PAUSED = 1, STOPPED = 2, FINISHED = 3 };
  using ccVideoPlayerCallback = std::function<void(Ref*, EventType)>;

  static VideoPlayer* create();
  VideoPlayer();
  ~VideoPlayer() override;

  void setVisible(bool visible) override;
  void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
  // The node's enter step calls these: a paused movie plays on, a playing one pauses.
  void resume() override;
  void pause() override;

  // A name the search paths do not resolve leaves no source (log line).
  virtual void setFileName(const std::string& videoPath);
  virtual const std::string& getFileName() const { return _videoURL; }
  virtual void setURL(const std::string& videoURL);
  virtual const std::string& getURL() const { return _videoURL; }
  virtual void play();
  virtual void stop();
  virtual void seekTo(float sec);
  virtual bool isPlaying() const { return _isPlaying; }
  virtual void setKeepAspectRatioEnabled(bool enable);
  virtual bool isKeepAspectRatioEnabled() const { return _keepAspectRatioEnabled; }
  virtual void setFullScreenEnabled(bool enabled);
  virtual bool isFullScreenEnabled() const;
  virtual void addEventListener(const ccVideoPlayerCallback& callback) { _videoEventCallback = callback; }
  virtual void onPlayEvent(int event);

  UIVideoViewWrapperIos* getPlatformView() const { return _videoView.get(); }

 protected:
  kite::ui::Widget* createCloneInstance() override;
  void copySpecialProperties(kite::ui::Widget* model) override;

  bool _isPlaying = false;
  bool _keepAspectRatioEnabled = false;
  std::string _videoURL;
  int _videoSource = 0;
  ccVideoPlayerCallback _videoEventCallback;
  std::unique_ptr<UIVideoViewWrapperIos> _videoView;
};

}  // namespace kite::experimental::ui
