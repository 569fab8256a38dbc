# Makes the program's icon from the game's own art: the flying witch on a
# round night sky with the moon behind her, in a square box as icon themes
# expect. Run as a script: cmake -DWITCH=<svg> -DOUTPUT=<svg> -P MakeIcon.cmake
file(READ "${WITCH}" witch)
# Only the drawing goes inside the icon: the witch's own root element is
# replaced by a group that places her in the icon's box.
string(REGEX REPLACE "^[^<]*<svg[^>]*>" "" witch "${witch}")
string(REGEX REPLACE "</svg>[ \t\r\n]*$" "" witch "${witch}")
file(WRITE "${OUTPUT}" "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" viewBox=\"0 0 256 256\">
<defs>
<radialGradient id=\"iconSky\" cx=\"50%\" cy=\"40%\" r=\"60%\"><stop offset=\"0\" stop-color=\"#4b3f9e\"/><stop offset=\"0.6\" stop-color=\"#2e2a6b\"/><stop offset=\"1\" stop-color=\"#1b1740\"/></radialGradient>
<radialGradient id=\"iconMoon\" cx=\"40%\" cy=\"35%\" r=\"70%\"><stop offset=\"0\" stop-color=\"#fff4c8\"/><stop offset=\"1\" stop-color=\"#ffd66b\"/></radialGradient>
</defs>
<circle cx=\"128\" cy=\"128\" r=\"122\" fill=\"url(#iconSky)\" stroke=\"#120e2a\" stroke-width=\"6\"/>
<circle cx=\"170\" cy=\"82\" r=\"44\" fill=\"url(#iconMoon)\"/>
<g transform=\"translate(18 54) scale(1.1)\">
${witch}</g>
</svg>
")
