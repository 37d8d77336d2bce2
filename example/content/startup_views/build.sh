#!/bin/sh
# Writes the start-up views into <out-dir>:
#   resources/UpdateUI/{LoadingPanel,LanguagePanel,PopupPanel}.template   packaged templates
#   bundles/ui_loading_fui.9, ui_common_fui.9, ui_loadingbg_01.9          bundle images
# Usage: build.sh <content_tool> <out-dir>     (content_tool is build/tools/content_tool)
set -eu
tool=$1
out=$2
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$out/resources/UpdateUI" "$out/bundles"
for view in LoadingPanel LanguagePanel PopupPanel; do
  "$tool" template "$out/resources/UpdateUI/$view.template" "$here/$view.json"
done
"$tool" uipackage "$out/bundles/ui_loading_fui.9" UI_Loading "$here/ui_loading.json"
"$tool" uipackage "$out/bundles/ui_common_fui.9" UI_Common "$here/ui_common.json"
"$tool" bundle "$out/bundles/ui_loadingbg_01.9" ui_loadingbg_01 texture:ui_loadingbg_01=1920x1080
