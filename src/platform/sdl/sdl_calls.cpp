#include "platform/sdl/sdl_calls.h"

#ifndef __EMSCRIPTEN__
#include "platform/dynlib/shared_library.h"
#endif

namespace bc {

namespace {

struct Opened {
  SdlCalls calls{};
  std::string error;
  bool ok = false;
};

Opened open() {
  Opened o;
#ifdef __EMSCRIPTEN__
  o.calls = {&::SDL_InitSubSystem,
             &::SDL_QuitSubSystem,
             &::SDL_WasInit,
             &::SDL_Quit,
             &::SDL_GetError,
             &::SDL_SetHint,
             &::SDL_GetCurrentVideoDriver,
             &::SDL_GetNumVideoDisplays,
             &::SDL_GetDisplayUsableBounds,
             &::SDL_CreateWindow,
             &::SDL_DestroyWindow,
             &::SDL_SetWindowMinimumSize,
             &::SDL_GetWindowDisplayMode,
             &::SDL_GetWindowFlags,
             &::SDL_GetWindowPosition,
             &::SDL_GetWindowSize,
             &::SDL_SetWindowFullscreen,
             &::SDL_SetWindowIcon,
             &::SDL_CreateRGBSurfaceWithFormatFrom,
             &::SDL_FreeSurface,
             &::SDL_GL_SetAttribute,
             &::SDL_GL_CreateContext,
             &::SDL_GL_DeleteContext,
             &::SDL_GL_SetSwapInterval,
             &::SDL_GL_GetDrawableSize,
             &::SDL_GL_SwapWindow,
             &::SDL_PumpEvents,
             &::SDL_PeepEvents,
             &::SDL_GameControllerOpen,
             &::SDL_GameControllerClose,
             &::SDL_GameControllerGetJoystick,
             &::SDL_JoystickInstanceID,
             &::SDL_OpenAudioDevice,
             &::SDL_CloseAudioDevice,
             &::SDL_PauseAudioDevice,
             &::SDL_GetCurrentAudioDriver};
  o.ok = true;
#else
  SharedLibrary lib({"libSDL2-2.0.so.0"});
  SdlCalls& c = o.calls;
  o.ok = lib && lib.bind("SDL_InitSubSystem", c.InitSubSystem) &&
         lib.bind("SDL_QuitSubSystem", c.QuitSubSystem) && lib.bind("SDL_WasInit", c.WasInit) &&
         lib.bind("SDL_Quit", c.Quit) && lib.bind("SDL_GetError", c.GetError) &&
         lib.bind("SDL_SetHint", c.SetHint) &&
         lib.bind("SDL_GetCurrentVideoDriver", c.GetCurrentVideoDriver) &&
         lib.bind("SDL_GetNumVideoDisplays", c.GetNumVideoDisplays) &&
         lib.bind("SDL_GetDisplayUsableBounds", c.GetDisplayUsableBounds) &&
         lib.bind("SDL_CreateWindow", c.CreateWindow) &&
         lib.bind("SDL_DestroyWindow", c.DestroyWindow) &&
         lib.bind("SDL_SetWindowMinimumSize", c.SetWindowMinimumSize) &&
         lib.bind("SDL_GetWindowDisplayMode", c.GetWindowDisplayMode) &&
         lib.bind("SDL_GetWindowFlags", c.GetWindowFlags) &&
         lib.bind("SDL_GetWindowPosition", c.GetWindowPosition) &&
         lib.bind("SDL_GetWindowSize", c.GetWindowSize) &&
         lib.bind("SDL_SetWindowFullscreen", c.SetWindowFullscreen) &&
         lib.bind("SDL_SetWindowIcon", c.SetWindowIcon) &&
         lib.bind("SDL_CreateRGBSurfaceWithFormatFrom", c.CreateRGBSurfaceWithFormatFrom) &&
         lib.bind("SDL_FreeSurface", c.FreeSurface) &&
         lib.bind("SDL_GL_SetAttribute", c.GL_SetAttribute) &&
         lib.bind("SDL_GL_CreateContext", c.GL_CreateContext) &&
         lib.bind("SDL_GL_DeleteContext", c.GL_DeleteContext) &&
         lib.bind("SDL_GL_SetSwapInterval", c.GL_SetSwapInterval) &&
         lib.bind("SDL_GL_GetDrawableSize", c.GL_GetDrawableSize) &&
         lib.bind("SDL_GL_SwapWindow", c.GL_SwapWindow) &&
         lib.bind("SDL_PumpEvents", c.PumpEvents) && lib.bind("SDL_PeepEvents", c.PeepEvents) &&
         lib.bind("SDL_GameControllerOpen", c.GameControllerOpen) &&
         lib.bind("SDL_GameControllerClose", c.GameControllerClose) &&
         lib.bind("SDL_GameControllerGetJoystick", c.GameControllerGetJoystick) &&
         lib.bind("SDL_JoystickInstanceID", c.JoystickInstanceID) &&
         lib.bind("SDL_OpenAudioDevice", c.OpenAudioDevice) &&
         lib.bind("SDL_CloseAudioDevice", c.CloseAudioDevice) &&
         lib.bind("SDL_PauseAudioDevice", c.PauseAudioDevice) &&
         lib.bind("SDL_GetCurrentAudioDriver", c.GetCurrentAudioDriver);
  if (!o.ok) o.error = "SDL2 (package libsdl2-2.0-0) cannot be used: " + lib.error();
#endif
  return o;
}

const Opened& opened() {
  static const Opened o = open();
  return o;
}

}  // namespace

const SdlCalls* sdlCalls(std::string& error) {
  if (!opened().ok) {
    error = opened().error;
    return nullptr;
  }
  return &opened().calls;
}

const SdlCalls& sdl() {
  return opened().calls;
}

}  // namespace bc
