/*
 * Keeps one table of SDL function pointers for the whole process and hands it out in two ways:
 * sdlCalls() can report a failed opening, while sdl() takes the table as it stands. Off the web,
 * opened() gives OnFirstUse a description of the library and of the names to look up in it. On the
 * web the functions are linked in, so their addresses fill the table directly. Both forms of
 * opened() return the same type, which lets the two public functions stay the same in either
 * build. A caller needs a non-null result from sdlCalls() before it uses sdl().
 */
#include "platform/sdl/sdl_calls.h"

#include "platform/dynlib/library_calls.h"

namespace bc {

namespace {

#ifdef __EMSCRIPTEN__
// The entries fill SdlCalls by position, so they must keep the order of its fields. Swapping two
// different signatures fails to compile, but SDL_GetWindowPosition and SDL_GetWindowSize share
// one, as do SDL_Quit and SDL_PumpEvents: swapping those would compile and call the wrong
// function.
const OpenedCalls<SdlCalls>& opened() {
  // A local static is built once, in the first call, even when several threads arrive together, so
  // the returned reference holds for the rest of the run.
  static const OpenedCalls<SdlCalls> o{{&::SDL_InitSubSystem,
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
                                        &::SDL_GetCurrentAudioDriver},
                                       {},
                                       true};
  return o;
}
#else
// A function added to SdlCalls needs a row in the symbols here and, for the web, an entry in the
// list above.
struct Sdl {
  using Calls = SdlCalls;
  // The runtime name, with its ABI number: the plain .so name usually comes only with the
  // development package.
  static constexpr const char* sonames[] = {"libSDL2-2.0.so.0"};
  static constexpr const char* package = "libsdl2-2.0-0";
  static constexpr const char* feature = "SDL2";
  // Each row ties an exported name to the field that receives it, so the order of rows need not
  // follow SdlCalls. The member pointers differ in type, hence a tuple and not an array.
  static constexpr std::tuple symbols{
      Symbol{"SDL_InitSubSystem", &Calls::InitSubSystem},
      Symbol{"SDL_QuitSubSystem", &Calls::QuitSubSystem},
      Symbol{"SDL_WasInit", &Calls::WasInit},
      Symbol{"SDL_Quit", &Calls::Quit},
      Symbol{"SDL_GetError", &Calls::GetError},
      Symbol{"SDL_SetHint", &Calls::SetHint},
      Symbol{"SDL_GetCurrentVideoDriver", &Calls::GetCurrentVideoDriver},
      Symbol{"SDL_GetNumVideoDisplays", &Calls::GetNumVideoDisplays},
      Symbol{"SDL_GetDisplayUsableBounds", &Calls::GetDisplayUsableBounds},
      Symbol{"SDL_CreateWindow", &Calls::CreateWindow},
      Symbol{"SDL_DestroyWindow", &Calls::DestroyWindow},
      Symbol{"SDL_SetWindowMinimumSize", &Calls::SetWindowMinimumSize},
      Symbol{"SDL_GetWindowDisplayMode", &Calls::GetWindowDisplayMode},
      Symbol{"SDL_GetWindowFlags", &Calls::GetWindowFlags},
      Symbol{"SDL_GetWindowPosition", &Calls::GetWindowPosition},
      Symbol{"SDL_GetWindowSize", &Calls::GetWindowSize},
      Symbol{"SDL_SetWindowFullscreen", &Calls::SetWindowFullscreen},
      Symbol{"SDL_SetWindowIcon", &Calls::SetWindowIcon},
      Symbol{"SDL_CreateRGBSurfaceWithFormatFrom", &Calls::CreateRGBSurfaceWithFormatFrom},
      Symbol{"SDL_FreeSurface", &Calls::FreeSurface},
      Symbol{"SDL_GL_SetAttribute", &Calls::GL_SetAttribute},
      Symbol{"SDL_GL_CreateContext", &Calls::GL_CreateContext},
      Symbol{"SDL_GL_DeleteContext", &Calls::GL_DeleteContext},
      Symbol{"SDL_GL_SetSwapInterval", &Calls::GL_SetSwapInterval},
      Symbol{"SDL_GL_GetDrawableSize", &Calls::GL_GetDrawableSize},
      Symbol{"SDL_GL_SwapWindow", &Calls::GL_SwapWindow},
      Symbol{"SDL_PumpEvents", &Calls::PumpEvents},
      Symbol{"SDL_PeepEvents", &Calls::PeepEvents},
      Symbol{"SDL_GameControllerOpen", &Calls::GameControllerOpen},
      Symbol{"SDL_GameControllerClose", &Calls::GameControllerClose},
      Symbol{"SDL_GameControllerGetJoystick", &Calls::GameControllerGetJoystick},
      Symbol{"SDL_JoystickInstanceID", &Calls::JoystickInstanceID},
      Symbol{"SDL_OpenAudioDevice", &Calls::OpenAudioDevice},
      Symbol{"SDL_CloseAudioDevice", &Calls::CloseAudioDevice},
      Symbol{"SDL_PauseAudioDevice", &Calls::PauseAudioDevice},
      Symbol{"SDL_GetCurrentAudioDriver", &Calls::GetCurrentAudioDriver},
  };
};

const OpenedCalls<SdlCalls>& opened() {
  return OnFirstUse<Sdl>::opened();
}
#endif

}  // namespace

const SdlCalls* sdlCalls(std::string& error) {
  return opened().get(error);
}

// Reads the table without asking whether the opening worked, and has no way to report that it did
// not.
const SdlCalls& sdl() {
  return opened().calls;
}

}  // namespace bc
