// SDL2's calls, opened when a window or the sound card is first opened.
//
// SDL links X11, Wayland, PulseAudio (and through it libsndfile's codecs), ALSA, D-Bus, libdrm and
// more: some forty libraries that a headless run, `--version` or `--list-scenes` never use but
// paid for at every start. Window::open() and makeSdlAudioDevice() open it; what they made may
// then call sdl(). The web links SDL, and the table holds its functions.
#pragma once

#include <SDL.h>

#include <string>

namespace bc {

// Named as SDL names them, without the prefix: sdl().CreateWindow(...).
struct SdlCalls {
  decltype(&::SDL_InitSubSystem) InitSubSystem;
  decltype(&::SDL_QuitSubSystem) QuitSubSystem;
  decltype(&::SDL_WasInit) WasInit;
  decltype(&::SDL_Quit) Quit;
  decltype(&::SDL_GetError) GetError;
  decltype(&::SDL_SetHint) SetHint;
  decltype(&::SDL_GetCurrentVideoDriver) GetCurrentVideoDriver;
  decltype(&::SDL_GetNumVideoDisplays) GetNumVideoDisplays;
  decltype(&::SDL_GetDisplayUsableBounds) GetDisplayUsableBounds;
  decltype(&::SDL_CreateWindow) CreateWindow;
  decltype(&::SDL_DestroyWindow) DestroyWindow;
  decltype(&::SDL_SetWindowMinimumSize) SetWindowMinimumSize;
  decltype(&::SDL_GetWindowDisplayMode) GetWindowDisplayMode;
  decltype(&::SDL_GetWindowFlags) GetWindowFlags;
  decltype(&::SDL_GetWindowPosition) GetWindowPosition;
  decltype(&::SDL_GetWindowSize) GetWindowSize;
  decltype(&::SDL_SetWindowFullscreen) SetWindowFullscreen;
  decltype(&::SDL_SetWindowIcon) SetWindowIcon;
  decltype(&::SDL_CreateRGBSurfaceWithFormatFrom) CreateRGBSurfaceWithFormatFrom;
  decltype(&::SDL_FreeSurface) FreeSurface;
  decltype(&::SDL_GL_SetAttribute) GL_SetAttribute;
  decltype(&::SDL_GL_CreateContext) GL_CreateContext;
  decltype(&::SDL_GL_DeleteContext) GL_DeleteContext;
  decltype(&::SDL_GL_SetSwapInterval) GL_SetSwapInterval;
  decltype(&::SDL_GL_GetDrawableSize) GL_GetDrawableSize;
  decltype(&::SDL_GL_SwapWindow) GL_SwapWindow;
  decltype(&::SDL_PumpEvents) PumpEvents;
  decltype(&::SDL_PeepEvents) PeepEvents;
  decltype(&::SDL_GameControllerOpen) GameControllerOpen;
  decltype(&::SDL_GameControllerClose) GameControllerClose;
  decltype(&::SDL_GameControllerGetJoystick) GameControllerGetJoystick;
  decltype(&::SDL_JoystickInstanceID) JoystickInstanceID;
  decltype(&::SDL_OpenAudioDevice) OpenAudioDevice;
  decltype(&::SDL_CloseAudioDevice) CloseAudioDevice;
  decltype(&::SDL_PauseAudioDevice) PauseAudioDevice;
  decltype(&::SDL_GetCurrentAudioDriver) GetCurrentAudioDriver;
};

// The calls, or nullptr with the reason in `error` when the library is missing or lacks one.
// Opened once for the process (thread-safe); the library stays loaded.
const SdlCalls* sdlCalls(std::string& error);

// The calls once sdlCalls() has given them: for what a window or an audio device does after it
// opened. Never null there.
const SdlCalls& sdl();

}  // namespace bc
