#!/usr/bin/env bash
# Checks the layer check itself: each case is a one-file platform tree ("file|include|verdict");
# the check must pass the good ones and fail the bad ones.
set -euo pipefail
check="$(dirname "$0")/check_include_layers.sh"
cases=(
  "platform/loop/engine.cpp|platform/core/scene.h|pass"
  "platform/core/scene.cpp|platform/loop/engine.h|fail"
  "platform/core/scene.cpp|platform/data/scene_library.h|fail"
  "platform/services/house_ads.cpp|platform/ui/label.h|fail"
  "platform/services/house_ads.cpp|platform/audio/sound_source.h|fail"
  "platform/device/device.cpp|platform/ui/ui_system.h|fail"
  "platform/ui/key_hint.cpp|platform/device/device.h|pass"
  "platform/device/web_device.cpp|platform/ui/ui_system.h|pass"
  "platform/audio/sdl_audio.cpp|platform/frame/platform_frame.h|pass"
  "platform/ui/widgets.cpp|platform/input/sdl_input.h|fail"
  "platform/core/text.cpp|platform/build_config.h|pass"
  "platform/core/text.cpp|shell/menu_controller.h|fail"
  "platform/web/web_main.cpp|platform/core/scene.h|fail"
)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
for entry in "${cases[@]}"; do
  IFS='|' read -r file included verdict <<<"$entry"
  rm -rf "$work/platform"
  mkdir -p "$(dirname "$work/$file")"
  printf '#include "%s"\n\n#include <string>\n' "$included" >"$work/$file"
  if "$check" "$work" >/dev/null; then got=pass; else got=fail; fi
  if [ "$got" != "$verdict" ]; then
    echo "$file including $included: expected $verdict, got $got"
    failures=$((failures + 1))
  fi
done
[ "$failures" -eq 0 ]
