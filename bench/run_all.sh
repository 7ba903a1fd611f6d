#!/usr/bin/env bash
# Builds the release configuration with the benchmarks, runs every benchmark binary and prints
# one table of where the hot paths stand: benchmark, case, our time, the reference's time, the
# ratio the binary prints, its target and whether the target is met.
#   bash bench/run_all.sh [name-filter]     e.g. bash bench/run_all.sh FFT
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${VN_JOBS:-$(nproc)}
filter=${1:-}
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=true
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DVN_BENCH=ON -DVN_TESTS=OFF >/dev/null
# With a filter, only the benchmarks it names are built.
targets=()
for src in bench/*_bench.cpp; do
  name=$(basename "$src" .cpp)
  [[ -z "$filter" || "$name" == *"$filter"* ]] && targets+=("$name")
done
[ ${#targets[@]} -gt 0 ] || { echo "no benchmark matches '$filter'" >&2; exit 1; }
cmake --build build/release -j "$jobs" --target "${targets[@]}" >/dev/null

out=build/release/bench-results
rm -rf "$out" && mkdir -p "$out"
for name in "${targets[@]}"; do
  bin=build/release/bench/$name
  echo "running $name" >&2
  "$bin" --benchmark_color=false --benchmark_out="$out/$name.json" --benchmark_out_format=json >"$out/$name.txt" 2>&1 ||
    echo "$name failed: see $out/$name.txt" >&2
done

# Each case: the ratio line's name, our benchmark, the reference benchmark and the target on the
# printed ratio. The ratio is the binary's own, in the direction it prints. Every ratio a binary
# prints has a row here: one without is named on standard error and marked "unlisted".
python3 - "$out" <<'PY'
import json, pathlib, re, sys
CASES = {
    "AIFFLoad_vs_sndfile": ("BM_LoadAIFF_Ours/real_time", "BM_LoadAIFF_Sndfile/real_time", "<=1"),
    "AIFFMarkers": ("BM_LoadAIFF_65535Markers", "BM_LoadAIFF_NoMarkers", "<=2"),
    "bridge_request_reply_vs_socketpair": ("BM_BridgeRequestReply/real_time", "BM_SocketPairRequestReply/real_time", "<=2"),
    "VSTPlugin_inprocess_vs_direct": ("BM_VSTPluginInProcess/real_time", "BM_ProcessReplacingDirect/real_time", "<=1.05"),
    "VST3Plugin_block_vs_direct_process": ("BM_VST3HostBlock", "BM_VST3DirectProcess", "<=1.3"),
    "BridgedPlugin_roundtrip_vs_futex_pingpong": ("BM_BridgedPlugin/real_time", "BM_FutexPingPong/real_time", "<=1.5"),
    "PluginScan_fast_vs_find": ("BM_FastScan/real_time", "BM_FindSharedObjects/real_time", "<=3"),
    "EventStream_vs_bytecopy": ("BM_EventStreamWriteRead", "BM_ByteCopyReference", "<=2"),
    "FillRect_opaque_vs_pixman_fill": ("BM_FillRectOpaque", "BM_PixmanFill", "<=1.1"),
    "FillRect_alpha128_vs_pixman_over": ("BM_FillRectAlpha128", "BM_PixmanOverSolid", "<=1.3"),
    "BlendPremulRow_vs_pixman_over": ("BM_BlendPremulRow", "BM_PixmanOver", "<=1.5"),
    "DrawPart32_vs_row_memcpy": ("BM_DrawPart32", "BM_RowMemcpy", "<=1.1"),
    "Lanczos_half_vs_pixman_separable": ("BM_LanczosHalf", "BM_PixmanSeparableHalf", "<=1.5"),
    "Bilinear_up_vs_pixman_bilinear": ("BM_BilinearUp", "BM_PixmanBilinearUp", "<=1.3"),
    "AlphaBlend_Alt128_vs_pixman_over_mask": ("BM_AlphaBlendAlt128", "BM_PixmanOverConstMask", "<=1.5"),
    "InsertTimedEvent_notes_vs_push_back": ("BM_InsertTimedNotes", "BM_VectorPushNotes", "<=3"),
    "InsertTimedEvent_ctrl_vs_push_back": ("BM_InsertTimedCtrl", "BM_VectorPushCtrl", "<=3"),
    "SetReadTime_vs_indexed_loop": ("BM_ReadTickByTick", "BM_IndexedTickByTick", "<=2"),
    "mark_and_Clean_vs_remove_if": ("BM_MarkAndClean", "BM_RemoveIf", "<=2"),
    "fft_filter_vs_fftw_overlap_add": ("BM_FFTFilter", "BM_FFTWOverlapAdd", "<=1.5"),
    "MEnvelope_ParamsProcess_vs_exp": ("BM_ParamsProcess", "BM_ExpReference", "<=2"),
    # Speed, the library's time over ours: above 1 we are faster.
    "MP3Decode_speed_vs_mpg123": ("BM_MP3Decode_Ours/real_time", "BM_MP3Decode_Mpg123/real_time", ">=0.9"),
    "MP3Encode_speed_vs_lame": ("BM_MP3Encode_Ours/real_time", "BM_MP3Encode_Lame/real_time", ">=0.9"),
    "SetSongPos / plain walk (target <= 3)": ("BM_SetSongPos", "BM_PlainPlaylistWalk", "<=3"),
    "MIDIFileParser_vs_midicsv": ("BM_MidiStream/min_time:2.000/real_time", "BM_Midicsv/min_time:2.000/real_time", "<=1.5"),
    # Throughput, the mutex queue's time over ours; the drain's 99.9th percentile, ours over its.
    "MsgHandler_throughput_vs_mutex_deque": ("BM_MsgHandlerFourWriters/real_time", "BM_MutexDequeFourWriters/real_time", ">=1"),
    "MsgHandler_drain_p999_vs_mutex_deque": ("", "", "<=1"),
    "BufList_vs_heap_records": ("BM_BufListSteadyState", "BM_HeapRecordsReference", "<=1"),
    "EmptyGroup_vs_persistent_pool": ("BM_EmptyGroupRoundTrip/real_time", "BM_EmptyPoolRoundTrip/real_time", "<=1.5"),
    "EmptyGroupAfterIdle_vs_persistent_pool": ("BM_EmptyGroupAfterIdle/manual_time", "BM_EmptyPoolAfterIdle/manual_time", "<=1.5"),
    "EmptyGroup_vs_fork_join": ("BM_EmptyGroupRoundTrip/real_time", "BM_EmptyForkJoin/real_time", "<=1"),
    "Group8x50us_vs_persistent_pool": ("BM_Group8x50us/real_time", "BM_Pool8x50us/real_time", "<=1.5"),
    "Group8x50us_vs_fork_join": ("BM_Group8x50us/real_time", "BM_ForkJoin8x50us/real_time", "<=1"),
    "Group8x50us_vs_ideal": ("BM_Group8x50us/real_time", "", "<=1.3"),
    "LinkFormula_vs_bare_muparser": ("BM_LinkFormula", "BM_BareMuparser", "<=1.5"),
    "MIDIDispatch_1000_links_vs_one": ("BM_ThousandLinks", "BM_OneLink", "<=1.5"),
    "MIDIDispatch_note_vs_MIDINoteOn_Internal": ("BM_NoteThroughMessagePath", "BM_NoteOnInternal", "<=1.3"),
    "PICriticalSection_nested_vs_pthread_pi_mutex": ("BM_NestedPICriticalSection", "BM_NestedPIMutex", "<=1.5"),
    "PICriticalSection_four_threads_vs_pthread_pi_mutex": ("BM_FourThreadsPICriticalSection/real_time",
                                                           "BM_FourThreadsPIMutex/real_time", "<=1.5"),
    # Our detectors analyse more than aubio's tracker does: held near today's cost, not below it.
    "tempo_detector_ex_vs_aubio_tempo": ("BM_TempoDetectorEx/iterations:2", "BM_AubioTempo/iterations:5", "<=4"),
    "tempo_detector_vs_aubio_tempo": ("BM_TempoDetector/iterations:5", "BM_AubioTempo/iterations:5", "<=3"),
    # Throughput, Rubber Band's time over ours.
    "timestretch_v3_throughput_vs_rubberband_finer": ("BM_TimeStretchV3/iterations:3", "BM_RubberBandFiner/iterations:3", ">=0.85"),
    "timestretch_v2_throughput_vs_rubberband_faster": ("BM_TimeStretchV2/iterations:3", "BM_RubberBandFaster/iterations:3", ">=0.85"),
    # libsndfile's time over ours.
    "wav_save_16_vs_sndfile": ("BM_SaveWAV16_Ours/real_time", "BM_SaveWAV16_Sndfile/real_time", ">=1"),
    "wav_save_float_vs_sndfile": ("BM_SaveWAVFloat_Ours/real_time", "BM_SaveWAVFloat_Sndfile/real_time", ">=1"),
    "wav_load_vs_sndfile": ("BM_LoadWAV_Ours", "BM_LoadWAV_Sndfile", "<=1"),
    "mipmap_vs_scalar": ("BM_MipMap_Ours", "BM_MipMap_ScalarLoop", "<=1"),
    "XMLReader_vs_expat": ("BM_LightweightScanner", "BM_ExpatReference", "<=1"),
    "fft4096_vs_fftw": ("BM_LayerForward", "BM_FftwForward", "<=1.15"),
    "peak_lookahead_vs_monotonic_deque": ("BM_PeakLookahead", "BM_MonotonicDequeMax", "<=1.2"),
    "mix routine over a plain voice loop (target <= 1.15)": ("BM_RenderMixToPos", "BM_PlainVoiceLoop", "<=1.15"),
    "idle song, times real time (target >= 1000)": ("BM_IdleSong", "", ">=1000"),
    # Throughput: the second's time over the first's.
    "sinc12_vs_src_sinc_fastest": ("BM_Sinc12", "BM_SrcSincFastest", ">=1"),
    "linear_vs_sinc12": ("BM_Linear", "BM_Sinc12", ">=1"),
    "sixpoint_vs_sinc12": ("BM_Hermite", "BM_Sinc12", ">=1"),
    "scaleall_sinc64_vs_soxr_vhq": ("BM_ScaleAllSinc64/iterations:3", "BM_SoxrVeryHigh/iterations:3", ">=0.5"),
    "scaleall_sinc256_vs_soxr_vhq": ("BM_ScaleAllSinc256/iterations:3", "BM_SoxrVeryHigh/iterations:3", ">=0.2"),
    "reverse_norm_swap_vs_sox": ("BM_OurReverseNormSwap/iterations:5", "BM_SoxReverseNormSwap/iterations:5", "<=1.5"),
    "settings_file_vs_memory": ("BM_FileBackedSettings", "BM_InMemorySettings", "<=2"),
    "PPQ scan / bare loop": ("BM_PPQScan", "BM_BareRescaleLoop", "<=2"),
    "input_to_paint_mean_vs_bare_gdk": ("", "", "<=1.5"),
    "input_to_paint_p95_vs_bare_gdk": ("", "", "<=1.5"),
    # Milliseconds, not a ratio: our median click over the bare window's, within 2 ms.
    "input_to_paint_median_excess_ms": ("", "", "<=2"),
    # The time of a frame, ours over the bare window's: presents per second >= 0.9x.
    "full_screen_present_time_vs_bare_gdk": ("BM_OurFullScreenPresents/real_time", "BM_BareFullScreenPresents/real_time", "<=1.11"),
    "paint_cycle_full_vs_cairo": ("BM_PaintCycleFull", "BM_CairoFull", "<=1.3"),
    "paint_cycle_small_vs_cairo": ("BM_PaintCycleSmall", "BM_CairoSmall", "<=2"),
    "full_vs_cairo": ("BM_ListFull", "BM_CairoFull", "<=1.25"),
    "full_frames_per_second": ("BM_ListFull", "", ">=60"),
    "knob_vs_cairo_knob": ("BM_ListKnob/400", "BM_CairoKnob", "<=2"),
    # The knob's repaint with 1000 controls over 100: grows less than 20 %.
    "knob_1000_vs_100": ("BM_ListKnob/1000", "BM_ListKnob/100", "<=1.2"),
    "covered_with_vs_without_list": ("BM_CoveredWithList", "BM_CoveredWithoutList", "<=0.3"),
    "1000_discs_r50_vs_cairo_arc_fill": ("BM_Discs", "BM_CairoDiscs", "<=1.5"),
    # Both sides ink the same pixels.
    "10000_lines_d1.5_L40_vs_cairo_round_strokes": ("BM_Lines", "BM_CairoLines", "<=1"),
    "waveform_1920_columns_vs_cairo_column_spans": ("BM_Waveform", "BM_CairoWaveform", "<=1"),
    "glow_r100_vs_cairo_radial_gradient_disc": ("BM_Glow", "BM_CairoRadialGlow", "<=2"),
    "LoadFromPNGFile_vs_png_image_finish_read": ("BM_LoadFromPNGFile", "BM_LibpngFinishRead", "<=1.2"),
    "SaveToPNGFile_vs_png_image_write_to_file": ("BM_SaveToPNGFile", "BM_LibpngWriteToFile", "<=1.1"),
    "BlurRect_8_3x3_vs_pixman_convolution": ("BM_BlurRect8", "BM_Pixman3x3", "<=1"),
    "SetEventValue_writes_vs_direct": ("BM_SetEventValueWrites/iterations:5", "BM_DirectFieldWrites/iterations:5", "<=1.5"),
    "GetEventRange_cached_vs_lower_bound": ("BM_GetEventRangeCached/iterations:5", "BM_SortedVectorLowerBound/iterations:5", "<=3"),
    "SaveProjectUndo_vs_memcpy": ("BM_SaveProjectUndo", "BM_MemcpyPattern", "<=1.5"),
    "MIDIInputRing_bursts_vs_bare_ring": ("BM_InputPort", "BM_BareRing", "<=1.5"),
    "MIDIPorts_short_messages_vs_rtmidi": ("BM_OurPort/iterations:2/manual_time", "BM_RtMidiOut/iterations:2/manual_time", "<=1.2"),
    "StateFile_load_vs_bare_walk": ("BM_LoadProject", "BM_BareWalk", "<=3"),
    "StateFile_save_vs_bytes_through_temp": ("BM_SaveProject", "BM_SaveBytesThroughTemp", "<=1.5"),
    "StateFile_load_3_0_0_vs_current": ("BM_LoadGenerated300", "BM_LoadGeneratedCurrent", "<=1.5"),
    # Heap allocations per channel of a load, not a ratio.
    "StateFile_load_allocations_per_channel": ("", "", "<=4"),
    "project_open_command_vs_LoadStateFile": ("BM_OpenThroughCommands/iterations:5/real_time", "BM_LoadStateFile/iterations:5/real_time", "<=1.1"),
    "project_save_command_vs_SaveStateFile": ("BM_SaveThroughCommands/iterations:5/real_time", "BM_SaveStateFile/iterations:5/real_time", "<=1.1"),
    "hit_tested_vs_known_window": ("BM_MoveThroughHitTesting", "BM_MoveToKnownWindow", "<=2"),
    "cubic paths": ("BM_CubicPaths", "BM_CairoCubicPaths", "<=1.5"),
    "linear gradient 300 x 40": ("BM_LinearGradient", "BM_CairoLinearGradient", "<=1.5"),
    "rounded button 60 x 20": ("BM_ButtonOutline", "BM_CairoButtonOutline", "<=1.5"),
    "form_drag_snapping_vs_off": ("BM_DragWithSnapping", "BM_DragWithoutSnapping", "<=3"),
    "menu_layout_500_vs_caption_measuring": ("BM_LayoutMenu500/repeats:5_median", "BM_MeasureCaptions500/repeats:5_median", "<=2"),
    "popup_menu_40_to_first_present_vs_direct": ("BM_PopupExToFirstPresent/repeats:9_median", "BM_LayOutAndPaintDirectly/repeats:9_median", "<=1.2"),
    "combo_5000_sorted_folders_open_vs_sort_and_measure": ("BM_OpenSortedComboWithFolders/repeats:5_median", "BM_SortAndMeasure/repeats:5_median", "<=2"),
    # Against a fixed reference, cairo filling the whole form once; and against our full repaint.
    "sizing_light_tick_vs_cairo_full_fill": ("BM_SizingLightTick", "BM_CairoFullFill", "<=0.15"),
    "sizing_light_tick_vs_full_repaint": ("BM_SizingLightTick", "BM_FullRepaint", "<=0.15"),
    "sober frame 60 x 20 up": ("BM_SoberFrameUp", "BM_AggRoundedRectFill", "<=3"),
    "sober frame 60 x 20 pressed": ("BM_SoberFramePressed", "BM_AggRoundedRectFill", "<=3"),
    "volumeter_frame_vs_cairo": ("BM_VolumeterFrame", "BM_CairoVolumeterFrame", "<=1.5"),
    "memo_keystroke_1000_vs_pango": ("BM_MemoKeystroke/1000", "BM_PangoSetAndMeasure/1000", "<=1"),
    "memo_keystroke_10000_vs_pango": ("BM_MemoKeystroke/10000", "BM_PangoSetAndMeasure/10000", "<=1"),
    "memo_keystroke_100000_vs_pango": ("BM_MemoKeystroke/100000", "BM_PangoSetAndMeasure/100000/iterations:1", "<=1"),
    "memo_screen_100k_vs_100_lines": ("BM_MemoScreen/100000", "BM_MemoScreen/100", "<=2"),
    "memo_screen_100k_vs_pango": ("BM_MemoScreen/100000", "BM_PangoScreen", "<=1.5"),
    "string_grid_page_down_100k_vs_cairo_pango": ("BM_GridPageDown/100000", "BM_CairoPangoGridView", "<=1.5"),
    "string_grid_page_down_100k_vs_100_rows": ("BM_GridPageDown/100000", "BM_GridPageDown/100", "<=1.1"),
    "plugin_list_changed_5000_vs_stable_sort": ("BM_PluginListChanged", "BM_StableSortCaptions", "<=5"),
    "1000_labels_vs_pango": ("BM_QuickLabels/repeats:5_median", "BM_PangoLabels/repeats:5_median", "<=1"),
    "200_buttons_vs_cairo_pango": ("BM_QuickButtonsRepaint/repeats:5_median", "BM_CairoPangoButtons/repeats:5_median", "<=1.5"),
    "20_buttons_tick_vs_full_repaint": ("BM_QuickButtonsAnimTick/repeats:5_median", "BM_QuickButtonsRepaint/repeats:5_median", "<=0.15"),
    # The rebuild also renders the knob and fader pictures; a switch must stay under 30 ms.
    "mixer_rebuild_after_mode_switch_vs_set_bounds": ("BM_RebuildAfterModeSwitch/repeats:5_median", "BM_SetBoundsAlone/repeats:5_median", "<=4"),
    # One refresh: the meters mapped, the moved ones painted and presented (>= 120 a second).
    "mixer_cable_wobble_frame_vs_agg_strokes": ("BM_MixerCableFrame/repeats:5_median", "BM_AggCablePaths/repeats:5_median", "<=1.5"),
    "mixer_meter_refresh_vs_cairo_bars": ("BM_MixerMeterRefresh/repeats:5_median", "BM_CairoMeterBars/repeats:5_median", "<=2"),
    "mixer_meter_refreshes_per_second": ("BM_MixerMeterRefresh/repeats:5_median", "", ">=120"),
    "mixer_full_repaints_per_second": ("BM_MixerFullRepaint/repeats:5_median", "", ">=30"),
    # The same refresh presented on an Xvfb through the desktop backend, a second's worth.
    "mixer_meter_desktop_vs_headless_presents": ("BM_MixerMeterRefreshDesktop", "BM_MixerMeterRefresh/repeats:5_median", ">=0.9"),
    "rack_steps_advance_vs_cairo_blits": ("BM_RackStepsAdvance/repeats:5_median", "BM_CairoStepBlits/repeats:5_median", "<=2"),
    "rack_scroll_steps_vs_cairo_blits": ("BM_RackScrollSteps/repeats:5_median", "BM_CairoVisibleStepBlits/repeats:5_median", "<=1.5"),
    "rack_rearrange_vs_setbounds": ("BM_RearrangeChannels/repeats:5_median", "BM_SetBoundsAlone/repeats:5_median", "<=2"),
    "knob_48px_frame_vs_cairo": ("BM_Knob48", "BM_CairoKnob48", "<=1.5"),
    "mixer_knob_64px_frame_vs_cairo": ("BM_MixerKnob64", "BM_CairoMixerKnob64", "<=2"),
    "form_200_knobs_vs_cairo": ("BM_Form200", "BM_CairoForm200", "<=1.5"),
    "form_200_knobs_shared_cap_vs_cairo": ("BM_Form200SharedCap", "BM_CairoForm200", "<=0.8"),
    "knob_turn_vs_cairo": ("BM_KnobTurn", "BM_CairoKnob48", "<=2"),
    "fader_29x200_frame_vs_cairo": ("BM_Fader", "BM_CairoFader", "<=1.5"),
    "mixer_fader_frame_vs_cairo": ("BM_MixerFader", "BM_CairoMixerFader", "<=2"),
    "form_200_faders_vs_cairo": ("BM_Form200", "BM_CairoForm200", "<=1.5"),
    "form_200_faders_frames_per_second": ("BM_Form200", "", ">=60"),
    "form_200_faders_shared_handle_vs_cairo": ("BM_Form200SharedHandle", "BM_CairoForm200", "<=0.8"),
    "form_200_faders_shared_handle_vs_drawn": ("BM_Form200SharedHandle", "BM_Form200", "<=0.5"),
    "fader_move_vs_cairo": ("BM_FaderMove", "BM_CairoFader24", "<=2"),
    "vector_keyboard_1001x64_paint_vs_cairo_pango": ("BM_VectorKeyboardPaint/repeats:5_median", "BM_CairoPangoKeyboard/repeats:5_median", "<=1.5"),
    "vector_keyboard_note_on_repaint_vs_full_paint": ("BM_NoteOnRepaint/repeats:5_median", "BM_VectorKeyboardPaint/repeats:5_median", "<=0.1"),
    "scroller_throw_tick_vs_cairo": ("BM_ScrollerThrowTick", "BM_CairoThrowTick", "<=2"),
    # Pixels move and only the uncovered rows are drawn.
    "tree_scroll_tick_vs_repaint_all_rows": ("BM_TreeSmoothScrollTick", "BM_TreeRepaintAllRows", "<=0.35"),
    "panel_scroll_line_500_vs_cairo_repaint": ("BM_PanelScrollLine/500", "BM_CairoRepaintVisible", "<=0.35"),
    "panel_scroll_line_5000_vs_500": ("BM_PanelScrollLine/5000", "BM_PanelScrollLine/500", "<=2"),
    "sheet_slide_frame_vs_repaint": ("BM_SheetSlideFrame", "BM_SheetRepaint", "<=1.3"),
    "sheet_snapshot_vs_repaint": ("BM_SheetSnapshot", "BM_SheetRepaint", "<=1.2"),
    "label drawn, bitmap DrawText / font cache DrawText": ("BM_DrawTextBitmap/iterations:20000/repeats:9_median",
                                                           "BM_DrawTextCacheDirect/iterations:20000/repeats:9_median", "<=1.05"),
    "label drawn, ours / cairo show_glyphs": ("BM_LabelOurs/iterations:10000", "BM_LabelCairo/iterations:10000", "<=1.25"),
    "hint bar repaint / its two texts alone (target <= 2)": ("BM_HintBarRepaint/iterations:2000/repeats:9_median",
                                                             "BM_TwoTextsAlone/iterations:2000/repeats:9_median", "<=2"),
    # Times per message between two processes, ours over the socket pair's.
    "ring_2048_vs_seqpacket": ("BM_RingMessages/real_time", "BM_SeqPacketMessages/real_time", "<=1"),
    "single_round_trip_vs_socketpair_ping_pong": ("BM_SingleMessageRoundTrip/real_time", "BM_SocketPairPingPong/real_time", "<=1.2"),
    # Futex calls of both sides per message while neither waits.
    "ring_futex_calls_per_message_without_waits": ("BM_RingWithoutWaits/real_time", "", "<=0"),
    "render with encoding over WAV render plus lame, oggenc and flac (target <= 1.1)": ("BM_RenderEncoded/real_time", "BM_RenderWAVThenEncoders/real_time", "<=1.1"),
    "16 stems render over sox -m (target <= 2)": ("BM_RenderStems/real_time", "BM_SoxMixStems/real_time", "<=2"),
    # Both from the files: our project load and render on one thread, sox's whole process.
    "minute song of 8 channels, load and render over sox -m of its stems (target <= 1.5)": ("BM_MinuteSongLoadAndRender/real_time", "BM_SoxMixMinuteStems/real_time", "<=1.5"),
    # Times real time: the song's length over the render's time.
    "WAV render on the mix thread, times real time": ("BM_RenderWAV/0/real_time", "", ">=50"),
    "WAV render with the workers, times real time": ("BM_RenderWAV/1/real_time", "", ">=50"),
    "WAV render through the engine's graph over the rig's, mix thread (target <= 1.05)": ("BM_RenderWAVGraph/0/real_time", "BM_RenderWAV/0/real_time", "<=1.05"),
    "WAV render through the engine's graph over the rig's, workers (target <= 1.05)": ("BM_RenderWAVGraph/1/real_time", "BM_RenderWAV/1/real_time", "<=1.05"),
    "WAV render through the dialog over the render without a window (target <= 1.05)": ("BM_RenderThroughDialog/real_time", "BM_RenderWithoutWindow/real_time", "<=1.05"),
    "hosted 256-frame blocks' throughput over the offline render's (target >= 0.95)": ("BM_OfflineRender/real_time", "BM_HostedBlocks/real_time", ">=0.95"),
    # One thread's time over the threaded mixer's: the workers must help.
    "mixer speed-up (one thread / threaded)": ("BM_MixerOneThread/real_time", "BM_MixerThreaded/real_time", ">=1"),
    # Spawn to the first frame of the program against a minimal GTK 3 program's window.
    "startup_first_frame_vs_minimal_gtk": ("BM_ProgramFirstFrame/iterations:10/manual_time",
                                           "BM_MinimalGtkFirstFrame/iterations:10/manual_time", "<=4"),
    "render_writes_waiting_for_room_vs_plain_writes": ("BM_WaitForRoomWrites/real_time", "BM_PlainFileWrites/real_time", "<=1.5"),
    # Median latencies; the columns show the means.
    "render_wait_wake_up_median_latency_vs_condition_variable": ("BM_RenderWaitWakeUp/iterations:2000/manual_time",
                                                                 "BM_ConditionVariableWakeUp/iterations:2000/manual_time", "<=1"),
    # Heap allocations per call once warm, not ratios.
    "StretchEx_allocations_per_call_after_warm_up": ("", "", "<=0"),
    "label_draw_allocations_per_call_after_warm_up": ("", "", "<=0"),
    "strings measured, ours / a kept pango layout": ("BM_MeasureOurs", "BM_MeasurePango", "<=1"),
    # How many times faster the thumbnail's bands on two workers are than one band.
    "thumb_warp_512_rows_2_workers_speedup": ("BM_ThumbWarpBanded/real_time", "BM_ThumbWarpOneBand/real_time", ">=1.6"),
    "strip_crossfade_64_opaque_vs_cairo_two_paints": ("BM_OpaqueCrossFade", "BM_CairoOpaqueCrossFade", "<=1.5"),
    "strip_crossfade_64_alpha_vs_cairo_two_paints": ("BM_AlphaCrossFade", "BM_CairoAlphaCrossFade", "<=1.5"),
    # The scope's overview of ten minutes from its mip-maps: at least 10 x faster than a raw scan.
    "scope_overview_10min_vs_minmax_cairo": ("BM_OverviewScope", "BM_OverviewMinMaxCairo", "<=0.1"),
    "scope_2_frames_per_pixel_vs_minmax_cairo": ("BM_CloseScope", "BM_CloseMinMaxCairo", "<=1.5"),
    "scope_sinc_1920_vs_samplerate_cairo": ("BM_SincScope", "BM_SincSamplerateCairo", "<=1.5"),
    "spectrogram_60s_1024x512_one_worker_vs_fftw": ("BM_SpecOneWorker/real_time", "BM_SpecFFTW/real_time", "<=1.5"),
    # Every worker's speed-up over one, divided by 0.7 x the threads (workers and the caller).
    "spectrogram_60s_speedup_over_0.7_x_threads": ("BM_SpecAllWorkers/real_time", "BM_SpecOneWorker/real_time", ">=1"),
    "picker_frame_500_tiles_1080p_vs_agg_blends": ("BM_PickerFrame/real_time", "BM_AggFrame/real_time", "<=1.5"),
    # The blur's speed-up on W threads (at most 8) over 0.7 x W.
    "picker_blur_speedup_over_0.7_x_threads": ("", "", ">=1"),
    # The p99 deviation of the clock's intervals against a bare 1 ms sleep loop's p99 lateness.
    "MIDIClock_p99_interval_deviation_vs_bare_sleep_lateness": ("BM_MIDIClockIntervals/iterations:1/manual_time",
                                                                "BM_BareSleepLoop/iterations:1/manual_time", "<=2"),
    "PostVisualUpdate pending over a relaxed atomic load (target <= 2)": ("BM_PostVisualUpdatePending", "BM_RelaxedAtomicLoad", "<=2"),
    # Milliseconds, not a ratio: the main window's refresh frame with every lamp and meter busy.
    "refresh_frame_500_channels_999_lit_patterns_ms": ("BM_RefreshFrame/1", "", "<=0.8"),
    # The view also paints its grid, labels and handles, which the plain loop does not: held near today's cost.
    "mixer_eq_band_view_vs_plain_responses": ("BM_MixerEQBandView/repeats:5_median", "BM_PlainEQResponses/repeats:5_median", "<=15"),
    "packing 200 MB of samples over zip -6 (target <= 1.3)": ("BM_ZipMasterAdd/iterations:3/real_time", "BM_ZipTool/iterations:3/real_time", "<=1.3"),
    "unpacking them over unzip (target <= 1.3)": ("BM_ZipMasterExtract/iterations:3/real_time", "BM_UnzipTool/iterations:3/real_time", "<=1.3"),
}
for mode in range(5):
    name = ("alpha", "zoom", "alt_zoom", "persp_up", "persp_down")[mode]
    CASES[f"layered_frame_{name}_vs_box_blur_18"] = (f"BM_AnimFrame/{mode}", "BM_BoxBlur18", "<=2.5")
# Speed against the library's own decode: above 1 we are faster.
for codec in ("Vorbis", "FLAC", "WavPack"):
    CASES[f"CodecDecode_{codec}_speed_vs_library"] = (f"Ours/{codec}/real_time", f"Reference/{codec}/real_time", ">=0.9")
# The AVX2 kernels within 1.5x of memcpy, the SSE2 ones within 2x; conversions twice the scalar loop's speed.
for kernels, bound in (("AVX2", "<=1.5"), ("SSE2", "<=2")):
    for op, bench in (("gain", "BM_AddGainLR"), ("ramp", "BM_AddRampLR")):
        CASES[f"mix_{op}_vs_memcpy_{kernels}"] = (f"{bench}/{kernels}", "BM_MemcpyMixBytes", bound)
for direction in ("ToInt16", "ToFloat", "RoundTrip"):
    CASES[f"int16_convert_vs_scalar_{direction}"] = (f"BM_Convert/{direction}", f"BM_ScalarConvert/{direction}", "<=0.5")
# The voice filter's biquad against the general one on the same coefficients and frames.
for frames in (64, 512):
    CASES[f"voice_biquad_stereo_{frames}_vs_filter_ex"] = (
        f"BM_VoiceBiquad/{frames}/repeats:5_median", f"BM_FilterEx/{frames}/repeats:5_median", "<=1")
# Voices per core, ours over FluidSynth's (the inverse of the time ratio).
for n in (64, 256):
    blocks = f"{n}/iterations:1000"
    CASES[f"voices per core, hermite over FluidSynth at N = {n}"] = (
        f"BM_Ours/hermite/{blocks}", f"BM_FluidSynth/default/{blocks}", ">=2")
    CASES[f"voices per core, default quality over FluidSynth 7-point at N = {n}"] = (
        f"BM_Ours/default_quality/{blocks}", f"BM_FluidSynth/seventh_order/{blocks}", ">=1")
CASES["voices per core, hermite with the fast low-pass over the biquad"] = (
    "BM_Ours/hermite_fast_low_pass/256/iterations:1000", "BM_Ours/hermite/256/iterations:1000", ">=0.8")

def times(json_file):
    try:
        runs = json.loads(json_file.read_text()).get("benchmarks", [])
    except (OSError, ValueError):
        return {}
    # Aggregates (a median of repeats) have names of their own.
    return {r["name"]: f'{r["real_time"]:.4g} {r["time_unit"]}' for r in runs if "real_time" in r}

def met(ratio, target):
    if not target or target == "unlisted":
        return "-"
    op, bound = target[:2], float(target[2:])
    return "yes" if (ratio <= bound if op == "<=" else ratio >= bound) else "NO"

rows = [("benchmark", "case", "ours", "reference", "ratio", "target", "met?")]
out = pathlib.Path(sys.argv[1])
for text in sorted(out.glob("*.txt")):
    bench = text.stem
    found = times(out / f"{bench}.json")
    plain = re.sub(r"\x1b\[[0-9;]*m", "", text.read_text(errors="replace"))
    for m in re.finditer(r"^ratio ([^:]+): ([0-9.eE+-]+|nan|inf)", plain, re.M):
        case, ratio = m.group(1), float(m.group(2))
        if case not in CASES:
            print(f"{bench}: ratio '{case}' has no row in bench/run_all.sh", file=sys.stderr)
        ours, ref, target = CASES.get(case, ("", "", "unlisted"))
        rows.append((bench, case, found.get(ours, "-"), found.get(ref, "-"), f"{ratio:.3g}", target or "-", met(ratio, target)))
    if len(rows) == 1 or rows[-1][0] != bench:
        rows.append((bench, "(no ratio printed)", "-", "-", "-", "-", "-"))
widths = [max(len(r[i]) for r in rows) for i in range(len(rows[0]))]
for r in rows:
    print("  ".join(c.ljust(w) for c, w in zip(r, widths)).rstrip())
PY
