# Turned UI in the window: the spin wheel is drawn turned after a spin. The wheel is a disc of
# eight segments, yellow and orange in turn, the first (50) under the pointer at rest
# (600 x 600 reference pixels around canvas (710, 500): on a 1280 x 720 screen x 273..673,
# y 187..587, the pointer's tip at (473, 187)). Seed 3 lands on the fourth prize (200), an orange
# segment: the strip just under the pointer turns from yellow to orange, however far inside its
# segment the wheel settles. Outside the disc, the corners of its square stay clear.
if(XVFB_RUN)
  set(wheel_script ${shots}/spin_wheel.script)
  file(WRITE ${wheel_script} "until-scene SpinWheel\nwait 1\ntap SpinWheel.Spin\nwait 5\n")
  set(wheel_run ${XVFB_RUN} -a -s "-screen 0 1280x720x24" $<TARGET_FILE:skyshift> --scene SpinWheel --seed 3 --size 1280x720)
  add_test(NAME window.shot.SpinWheelStill COMMAND ${wheel_run} --screenshot ${shots}/SpinWheelStill.png --frames 45)
  add_test(NAME window.shot.SpinWheelTurned
           COMMAND ${wheel_run} --script ${wheel_script} --screenshot ${shots}/SpinWheelTurned.png --frames 5)
  set(first_segment F2C94C)
  set(second_segment F2994A)
  set(background 101828)
  add_test(NAME window.check.SpinWheelStill
           COMMAND png_check ${shots}/SpinWheelStill.png --min-colours 6
                   --region 470 194 476 204 ${first_segment} --region 552 298 562 308 ${second_segment}
                   --region 276 190 296 210 ${background} --region 650 564 670 584 ${background})
  add_test(NAME window.check.SpinWheelTurned
           COMMAND png_check ${shots}/SpinWheelTurned.png --min-colours 6
                   --region 470 194 476 204 ${second_segment}
                   --region 276 190 296 210 ${background} --region 650 564 670 584 ${background})
  set_tests_properties(window.check.SpinWheelStill PROPERTIES DEPENDS window.shot.SpinWheelStill)
  set_tests_properties(window.check.SpinWheelTurned PROPERTIES DEPENDS window.shot.SpinWheelTurned)
  set_tests_properties(window.shot.SpinWheelStill window.shot.SpinWheelTurned window.check.SpinWheelStill
                       window.check.SpinWheelTurned PROPERTIES LABELS window RESOURCE_LOCK xvfb TIMEOUT 120)
  set_tests_properties(window.shot.SpinWheelStill window.shot.SpinWheelTurned PROPERTIES ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0")
endif()
