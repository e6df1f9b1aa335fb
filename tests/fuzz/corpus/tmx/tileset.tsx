<tileset name="ext" tilewidth="8" tileheight="8"><image source="ext.png"/><tile id="2"><properties><property name="p" value="1"/></properties></tile></tileset>
