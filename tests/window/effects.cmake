# The fight as the player sees it, mission 1 at 1280 x 720, in the window's own pixels: the
# crosshair in both forms (green 00FF96, where the weapon's rounds would meet the world), a tracer
# the frames after a shot (FFEB73), the amber lock bracket round the locked enemy car ahead
# (FFB000), the red flash at the edge toward the enemy after a hit (the top: it is ahead), and the
# fireball of an enemy killed beside the car (F08C28); where the enemies are: the red arrow
# (FF4646) on the right edge toward the car off the screen there, the amber "HOMING" under the
# crosshair inside the mission's homing zone, the cyan lead mark (5AE6FF) ahead of the jet in
# the flying view. Each picture is a short script, then a few
# drawn frames.
if(XVFB_RUN)
  set(fx ${shots}/effects)
  file(MAKE_DIRECTORY ${fx})
  set(start "wait 1\ntap PT07GamePlay.StartLevel\n")
  set(fly "${start}wait 0.3\ntap PT07GamePlay.ChangeMode\nhold Forward\naxis Mouse Y 0.3\nwait 0.6\naxis Mouse Y 0\nwait 1.6\n")
  set(near "${start}wait 0.5\ngoto Enemy\nwait 0.1\n")
  file(WRITE ${fx}/road.script "${start}wait 0.5\n")
  file(WRITE ${fx}/bank.script "${fly}axis Mouse X 1\nwait 0.5\n")
  file(WRITE ${fx}/turn.script "${fly}axis Horizontal 1\naxis Mouse X 1\nwait 1.5\naxis Mouse X 0\nwait 1.5\n")
  file(WRITE ${fx}/fly.script "${fly}")
  file(WRITE ${fx}/fire.script "${fly}press Fire1\n")
  file(WRITE ${fx}/hurt.script "${fly}hurt 100\n")
  file(WRITE ${fx}/near.script "${near}")
  file(WRITE ${fx}/kill.script "${near}kill Enemy\n")
  # window.shot.fx_<name>: <script>.script played in mission 1, its picture <name>.png; any
  # further argument is added to the environment (a settings folder).
  function(fx_shot name script)
    set(env "ASAN_OPTIONS=detect_leaks=0")
    if(ARGN)
      string(APPEND env ";${ARGN}")
    endif()
    add_test(NAME window.shot.fx_${name}
             COMMAND ${XVFB_RUN} -a -s "-screen 0 1280x720x24" $<TARGET_FILE:skyshift> --scene GamePlay --size 1280x720
                     --script ${fx}/${script}.script --screenshot ${fx}/${name}.png --frames 4)
    set_tests_properties(window.shot.fx_${name} PROPERTIES LABELS window RESOURCE_LOCK xvfb TIMEOUT 120
                         ENVIRONMENT "${env}")
  endfunction()
  foreach(shot road fly bank turn fire hurt near kill)
    fx_shot(${shot} ${shot})
  endforeach()
  # The colour-blind-safe palette: the same arrow toward the car off the screen, orange (E69F00)
  # and no red.
  file(WRITE ${fx}/safe/skyshift/settings.json "{\"ui\": {\"colourBlind\": true}}\n")
  fx_shot(near_safe near XDG_CONFIG_HOME=${fx}/safe)
  add_test(NAME window.check.fx_enemy_arrow_safe
           COMMAND png_check ${fx}/near_safe.png --has 1180 300 1279 420 E69F00 40 --lacks 1180 300 1279 420 FF4646 0)
  set_tests_properties(window.check.fx_enemy_arrow_safe PROPERTIES DEPENDS window.shot.fx_near_safe LABELS window TIMEOUT 60)
  # At 150 % UI scale the HUD's band along the top is half as tall again: the marks of the
  # enemies ahead stay under the speed and height line (the jet above the view's top points
  # from there, no chevron over the line).
  file(WRITE ${fx}/large/skyshift/settings.json "{\"ui\": {\"scale\": 1.5}}\n")
  file(WRITE ${fx}/climb.script "wait 2\ntap PT07GamePlay.StartLevel\nwait 2\ntap PT07GamePlay.ChangeMode\nwait 2\n")
  fx_shot(climb_large climb XDG_CONFIG_HOME=${fx}/large)
  add_test(NAME window.check.fx_marks_under_large_hud
           COMMAND png_check ${fx}/climb_large.png --lacks 440 95 840 175 FF4646 0)
  set_tests_properties(window.check.fx_marks_under_large_hud PROPERTIES DEPENDS window.shot.fx_climb_large
                       LABELS window TIMEOUT 60)
  # No distance label over the crosshair's ring (the chevron of the enemy under it stays).
  add_test(NAME window.check.fx_crosshair_clear
           COMMAND png_check ${fx}/climb_large.png --lacks 612 300 668 352 FFFFFF 20)
  set_tests_properties(window.check.fx_crosshair_clear PROPERTIES DEPENDS window.shot.fx_climb_large
                       LABELS window TIMEOUT 60)
  # The locked car's lock label, lifted over the bracket near the bottom, clears its chevron and
  # shows the distance once (no white distance label over the amber one).
  add_test(NAME window.check.fx_lock_label_clear COMMAND png_check ${fx}/fly.png --lacks 596 552 648 574 FFFFFF 40)
  set_tests_properties(window.check.fx_lock_label_clear PROPERTIES DEPENDS window.shot.fx_fly LABELS window TIMEOUT 60)
  set(crosshair 00FF96)
  add_test(NAME window.check.fx_crosshair_road COMMAND png_check ${fx}/road.png --has 590 160 690 260 ${crosshair} 60)
  add_test(NAME window.check.fx_crosshair_flying COMMAND png_check ${fx}/fly.png --has 590 250 690 350 ${crosshair} 60)
  add_test(NAME window.check.fx_tracer COMMAND png_check ${fx}/fire.png --has 600 300 680 430 FFEB73 40)
  add_test(NAME window.check.fx_lock COMMAND png_check ${fx}/fly.png --has 540 520 740 660 FFB000 100)
  add_test(NAME window.check.fx_damage COMMAND png_check ${fx}/hurt.png --differs-from ${fx}/fly.png 360 0 580 50)
  add_test(NAME window.check.fx_explosion
           COMMAND png_check ${fx}/kill.png --has 440 380 840 680 F08C28 5000 --differs-from ${fx}/near.png 440 380 840 680)
  add_test(NAME window.check.fx_enemy_arrow
           COMMAND png_check ${fx}/near.png --has 1180 300 1279 420 FF4646 40 --has 590 238 690 258 FFB000 20)
  add_test(NAME window.check.fx_lead COMMAND png_check ${fx}/fly.png --has 700 180 820 280 5AE6FF 30)
  # The flight chase view keeps the horizon nearly level in a bank: sky on both sides, where a
  # view rolled with the aircraft shows the ground on one of them.
  add_test(NAME window.check.fx_bank_level
           COMMAND png_check ${fx}/bank.png --region 0 240 220 320 93B4DD --region 1060 240 1280 320 93B4DD)
  # Turned about, the enemies left behind point from the left edge, lower down the further behind
  # they are, and no arrow is drawn over the minimap (upper left).
  add_test(NAME window.check.fx_arrows_behind
           COMMAND png_check ${fx}/turn.png --has 0 300 70 720 FF4646 80 --lacks 10 60 200 250 FF4646 0)
  # Outside the battle area (mission 1 starts 70 m short of it) the amber line under the
  # crosshair says how far it is.
  add_test(NAME window.check.fx_battle_area COMMAND png_check ${fx}/road.png --has 560 254 720 274 FFB000 20)
  set_tests_properties(window.check.fx_battle_area PROPERTIES DEPENDS window.shot.fx_road LABELS window TIMEOUT 60)
  set_tests_properties(window.check.fx_bank_level PROPERTIES DEPENDS window.shot.fx_bank)
  set_tests_properties(window.check.fx_arrows_behind PROPERTIES DEPENDS window.shot.fx_turn)
  set_tests_properties(window.check.fx_bank_level window.check.fx_arrows_behind PROPERTIES LABELS window TIMEOUT 60)
  set_tests_properties(window.check.fx_enemy_arrow PROPERTIES DEPENDS window.shot.fx_near)
  set_tests_properties(window.check.fx_lead PROPERTIES DEPENDS window.shot.fx_fly)
  set_tests_properties(window.check.fx_enemy_arrow window.check.fx_lead PROPERTIES LABELS window TIMEOUT 60)
  set_tests_properties(window.check.fx_crosshair_road PROPERTIES DEPENDS window.shot.fx_road)
  set_tests_properties(window.check.fx_crosshair_flying window.check.fx_lock PROPERTIES DEPENDS window.shot.fx_fly)
  set_tests_properties(window.check.fx_tracer PROPERTIES DEPENDS window.shot.fx_fire)
  set_tests_properties(window.check.fx_damage PROPERTIES DEPENDS "window.shot.fx_hurt;window.shot.fx_fly")
  set_tests_properties(window.check.fx_explosion PROPERTIES DEPENDS "window.shot.fx_kill;window.shot.fx_near")
  set_tests_properties(window.check.fx_crosshair_road window.check.fx_crosshair_flying window.check.fx_tracer
                       window.check.fx_lock window.check.fx_damage window.check.fx_explosion
                       PROPERTIES LABELS window TIMEOUT 60)
endif()
